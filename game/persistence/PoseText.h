#pragma once
// Poses read from a save, and their text in log lines.

#include <fmt/format.h>

#include <cmath>
#include <string>

#include "engine/core/Math.h"

namespace YG {

// A fresh save holds an all-zero rotation, and a hand-edited one may hold any
// four numbers: the unit rotation they point at, or no rotation.
inline Engine::Quat UsableRotation(const Engine::Quat& q) {
  const float len = glm::length(q);
  return std::isfinite(len) && len > 1e-6f ? q / len : Engine::Math::Identity();
}

// "(x.xx, y.yy, z.zz)"; values that round to zero print without a sign.
inline std::string VecText(const Engine::Vec3& v) {
  auto c = [](float x) { return std::fabs(x) < 0.005f ? 0.0f : x; };
  return fmt::format("({:.2f}, {:.2f}, {:.2f})", c(v.x), c(v.y), c(v.z));
}

}  // namespace YG

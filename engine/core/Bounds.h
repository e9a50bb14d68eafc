#pragma once
// An axis-aligned box: mesh bounds in local space, collider bounds in the world.

#include "engine/core/Math.h"

namespace Engine {

struct Bounds {
  Vec3 center{0.0f};
  Vec3 extents{0.0f};  ///< half size (m)

  static Bounds MinMax(const Vec3& lo, const Vec3& hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
  Vec3 Center() const { return center; }
  Vec3 Extents() const { return extents; }
  Vec3 Min() const { return center - extents; }
  Vec3 Max() const { return center + extents; }
  Vec3 Size() const { return extents * 2.0f; }
  bool Contains(const Vec3& p) const {
    const Vec3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
  }
};

}  // namespace Engine

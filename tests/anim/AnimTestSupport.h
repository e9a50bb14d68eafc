#pragma once
// Small content for animator tests: JSON files written into a scratch asset
// folder that the asset database reads for the test's lifetime, and a
// jointed test figure built in code.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/content/AssetDatabase.h"
#include "engine/core/Engine.h"

namespace AnimTests {

using namespace Engine;

// A scratch asset folder, the asset root while it exists.
class ScratchAssets {
 public:
  ScratchAssets() {
    static std::atomic<int> n{0};
    dir_ =
        std::filesystem::temp_directory_path() / ("rw-anim-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    std::filesystem::create_directories(dir_ / "animations");
    if (const char* old = std::getenv("RW_ASSETS")) old_ = old;
    setenv("RW_ASSETS", dir_.c_str(), 1);
  }
  ~ScratchAssets() {
    setenv("RW_ASSETS", old_.c_str(), 1);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  ScratchAssets(const ScratchAssets&) = delete;
  ScratchAssets& operator=(const ScratchAssets&) = delete;

  void Write(const std::string& path, const std::string& text) const { std::ofstream(dir_ / path) << text; }

 private:
  std::filesystem::path dir_;
  std::string old_;
};

inline std::vector<std::string> ContentErrors(const LogCapture& log) {
  std::vector<std::string> out;
  for (auto& l : log.Lines())
    if (l.level == LogLevel::Error && l.text.rfind("[Content]", 0) == 0) out.push_back(l.text);
  return out;
}

// Degrees of a bone's local rotation about its X axis (rotations in these tests are about X only).
inline float AngleX(const Transform* t) {
  const Quat q = t->LocalRotation();
  return 2.0f * std::atan2(q.x, q.w) * Math::kRad2Deg;
}

}  // namespace AnimTests

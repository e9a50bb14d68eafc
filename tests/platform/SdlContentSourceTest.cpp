// Content through SDL's file access (a phone's APK assets) reads the same
// bytes as the asset folder, and a missing file reads as missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/ContentSource.h"
#include "engine/platform/SdlContentSource.h"

namespace Engine {
namespace {

TEST(SdlContentSource, ReadsWhatTheFolderHoldsAndNothingElse) {
  const std::string folder = std::getenv("RW_ASSETS");
  const FolderContentSource disk(folder);
  const SdlContentSource sdl(folder + "/");
  for (const char* path : {"scenes/build.json", "fonts/DejaVuSans.ttf"}) {
    const auto a = disk.Read(path), b = sdl.Read(path);
    ASSERT_TRUE(a.has_value()) << path;
    ASSERT_TRUE(b.has_value()) << path;
    EXPECT_EQ(*a, *b) << path;
  }
  EXPECT_FALSE(sdl.Read("scenes/no-such-scene.json").has_value());
  EXPECT_FALSE(disk.Read("scenes/no-such-scene.json").has_value());
}

}  // namespace
}  // namespace Engine

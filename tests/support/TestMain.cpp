// Test entry: every test process gets its own empty data folder and a quiet console.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Storage.h"

// Leaks inside system libraries (drivers, windowing, sound) are not ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libGLX_mesa\nleak:libEGL_mesa\nleak:libgallium\nleak:swrast_dri\nleak:libLLVM\n"
         "leak:libSDL2\nleak:libX11\nleak:libxcb\nleak:libdbus\nleak:libfontconfig\nleak:libopenal\n"
         "leak:libasound\nleak:libpulse\nleak:libglapi\nleak:libdrm\n";
}

int main(int argc, char** argv) {
  // Content from the source tree. Sound runs on whatever device the machine
  // has, silently without one; audio tests that need a device start their own.
  setenv("RW_ASSETS", RW_TEST_ASSETS, 0);
  ::testing::InitGoogleTest(&argc, argv);
  const auto dir = std::filesystem::temp_directory_path() / ("rustwind-test-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  Engine::Paths::SetDataFolder(dir.string());
  if (!std::getenv("RW_TEST_LOG")) Engine::Log::SetConsoleEnabled(false);
  const int rc = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return rc;
}

// Test entry: every test process gets its own empty data folder and a quiet console.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Storage.h"

int main(int argc, char** argv) {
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

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace LogTests {
namespace {

using namespace Engine;

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Per-frame traces must not fill a phone's storage: a normal run drops debug
// lines before any sink or the file sees them, and switching debug output on brings them back unchanged.
TEST(Log, DebugLinesOnlyWhenSwitchedOn) {
  const auto path = std::filesystem::path(::testing::TempDir()) / "rw_log_debug_test.log";
  std::filesystem::remove(path);
  ASSERT_TRUE(Log::OpenFileSink(path.string()));
  LogCapture capture;
  ASSERT_FALSE(Log::DebugEnabled());

  Log::Debug("Update SAVE = {}", "True");
  Log::Info("kept");
  EXPECT_EQ(capture.CountLevel(LogLevel::Debug), 0);
  EXPECT_EQ(capture.Count(LogLevel::Info, "kept"), 1);

  Log::SetDebugEnabled(true);
  Log::Debug("Update SAVE = {}", "False");
  Log::SetDebugEnabled(false);
  Log::CloseFileSink();

  EXPECT_EQ(capture.Count(LogLevel::Debug, "Update SAVE = False"), 1);
  EXPECT_EQ(capture.CountLevel(LogLevel::Debug), 1);
  const std::string file = ReadAll(path);
  EXPECT_EQ(file, "[info] kept\n[debug] Update SAVE = False\n");
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace LogTests

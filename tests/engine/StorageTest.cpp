// Stored settings, atomic writes, the log capture and the random generator.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Engine.h"

using namespace Engine;

TEST(Settings, WrittenThroughAndReadBackAfterReload) {
  // Settings outlive a single test because they are stored in a file, so leftovers have to be
  // cleared before the default can be checked.
  Settings::DeleteAll();
  EXPECT_EQ(Settings::GetInt("FIRST_SESSION", 7), 7);
  Settings::SetInt("FIRST_SESSION", 1);
  Settings::Reload();  // as a new process would
  EXPECT_TRUE(Settings::HasKey("FIRST_SESSION"));
  EXPECT_EQ(Settings::GetInt("FIRST_SESSION"), 1);
  Settings::DeleteKey("FIRST_SESSION");
  // Without this second reload the check below would only show that the key had left memory, not
  // the file.
  Settings::Reload();
  EXPECT_FALSE(Settings::HasKey("FIRST_SESSION"));
}

TEST(Settings, BrokenFileStartsEmptyWithOneWarning) {
  ASSERT_TRUE(WriteFileAtomic(Paths::InData("settings.json"), "{not json"));
  Settings::Reload();
  // The capture begins after Reload and still counts the warning, so the broken file is parsed on
  // the first read and not by Reload itself.
  LogCapture log;
  EXPECT_EQ(Settings::GetInt("x", 3), 3);
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
  // Writing a value replaces the broken text with a valid file, which the next reload then reads.
  Settings::SetInt("x", 4);
  Settings::Reload();
  EXPECT_EQ(Settings::GetInt("x"), 4);
}

TEST(Storage, AtomicWriteReplacesAndLeavesNoTemporary) {
  const std::string path = Paths::InData("atomic.txt");
  ASSERT_TRUE(WriteFileAtomic(path, "one"));
  ASSERT_TRUE(WriteFileAtomic(path, "two"));
  EXPECT_EQ(ReadFile(path).value(), "two");
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  std::string error;
  // Directories cannot be created under /proc, so the write fails. The error text is an optional
  // output, left out by the calls above.
  EXPECT_FALSE(WriteFileAtomic("/proc/no/such/dir/file", "x", &error));
  EXPECT_FALSE(error.empty());
}

// Value may return both 0 and 1, whereas the integer Range leaves out its upper bound: Range(-2,
// 3) gives -2 to 2. With 20000 draws over five values, missing either end is practically
// impossible.
TEST(Random, SeededRangesStayInBoundsAndRepeat) {
  Random::InitState(42);
  std::vector<float> first;
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 20000; ++i) {
    const float v = Random::Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    const int r = Random::Range(-2, 3);
    ASSERT_GE(r, -2);
    ASSERT_LT(r, 3);
    sawLow |= r == -2;
    sawHigh |= r == 2;
    if (i < 5) first.push_back(v);
  }
  EXPECT_TRUE(sawLow && sawHigh);
  // An empty range returns its bound.
  EXPECT_EQ(Random::Range(5, 5), 5);
  Random::InitState(42);
  for (float v : first) {
    EXPECT_EQ(Random::Value(), v);
    // The result is dropped, but the call is needed: the first loop drew a Range after every
    // Value, and the replay has to use up the sequence in the same pattern.
    Random::Range(-2, 3);
  }
}

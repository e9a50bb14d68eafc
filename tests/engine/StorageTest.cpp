// Stored settings, atomic writes, the log capture and the random generator.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Engine.h"

using namespace Engine;

TEST(Settings, WrittenThroughAndReadBackAfterReload) {
  // Clears keys that earlier tests may have stored, so the 7 below can only be the caller's
  // default.
  Settings::DeleteAll();
  EXPECT_EQ(Settings::GetInt("FIRST_SESSION", 7), 7);
  Settings::SetInt("FIRST_SESSION", 1);
  Settings::Reload();  // as a new process would
  EXPECT_TRUE(Settings::HasKey("FIRST_SESSION"));
  EXPECT_EQ(Settings::GetInt("FIRST_SESSION"), 1);
  Settings::DeleteKey("FIRST_SESSION");
  // Reading again from storage shows that the deletion was written through too, not just applied
  // in memory.
  Settings::Reload();
  EXPECT_FALSE(Settings::HasKey("FIRST_SESSION"));
}

// A broken or oversized file starts empty, with one warning, and is kept
// aside rather than overwritten by the next change.
TEST(Settings, BrokenOrOversizedFileIsKeptAsideAndStartsEmpty) {
  namespace fs = std::filesystem;
  const std::string path = Paths::InData("settings.json");
  // Each key is numbered by the text's length so far (k7, then k16), so no key repeats. With the
  // closing brace the text is valid JSON, which leaves its size as the only reason to reject it.
  std::string huge = "{\"a\": 1";
  while (huge.size() < 20u * 1024 * 1024) huge += ", \"k" + std::to_string(huge.size()) + "\": 1";
  huge += "}";
  const struct {
    const char* name;
    std::string text;
    const char* why;
  } cases[] = {{"not json", "{not json", "does not parse"},
               {"not an object", "[1, 2]", "does not parse"},
               {"20 MB", huge, "more than the 64 kB stored settings may have"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the copy kept by the previous case, so the check below can only pass on this case's
    // text.
    fs::remove(path + ".broken");
    ASSERT_TRUE(WriteFileAtomic(path, c.text));
    Settings::Reload();
    // Capturing starts after Reload, so the one expected warning has to come from the GetInt that
    // follows.
    LogCapture log;
    EXPECT_EQ(Settings::GetInt("x", 3), 3);
    ASSERT_EQ(log.CountLevel(LogLevel::Warning), 1);
    EXPECT_NE(log.Lines()[0].text.find(c.why), std::string::npos) << log.Lines()[0].text;
    EXPECT_NE(log.Lines()[0].text.find("kept as settings.json.broken"), std::string::npos) << log.Lines()[0].text;
    EXPECT_EQ(ReadFile(path + ".broken").value_or(""), c.text);
    Settings::SetInt("x", 4);
    Settings::Reload();
    EXPECT_EQ(Settings::GetInt("x"), 4);
    EXPECT_EQ(ReadFile(path + ".broken").value_or(""), c.text) << "the change did not touch the kept copy";
  }
}

TEST(Storage, ADataFolderThatIsAFileIsSaidOnceAndEveryWriteSaysWhy) {
  namespace fs = std::filesystem;
  const std::string before = Paths::DataFolder();
  const std::string blocker = Paths::InData("folder-is-a-file");
  ASSERT_TRUE(WriteFileAtomic(blocker, "x"));
  // The data folder is shared by the whole process. Only EXPECT checks may follow until it is
  // restored, because a failing ASSERT would return early and leave later tests with the blocked
  // folder.
  Paths::SetDataFolder(blocker);
  LogCapture log;
  const std::string path = Paths::InData("save.json");
  // A second path from the same bad folder must not log the error again.
  Paths::InData("settings.json");
  EXPECT_EQ(log.Count(LogLevel::Error,
                      "[Storage] the data folder " + blocker + " is a file, not a folder: nothing can be saved there"),
            1);
  std::string error;
  EXPECT_FALSE(WriteFileAtomic(path, "x", &error));
  EXPECT_EQ(error, blocker + " is a file, not a folder");
  Paths::SetDataFolder(before);
}

TEST(Storage, AtomicWriteReplacesAndLeavesNoTemporary) {
  const std::string path = Paths::InData("atomic.txt");
  ASSERT_TRUE(WriteFileAtomic(path, "one"));
  ASSERT_TRUE(WriteFileAtomic(path, "two"));
  EXPECT_EQ(ReadFile(path).value(), "two");
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  std::string error;
  // The parent folder does not exist, so the write already fails on creating its temporary, and
  // the message names that .tmp path.
  EXPECT_FALSE(WriteFileAtomic("/proc/no/such/dir/file", "x", &error));
  EXPECT_NE(error.find("cannot create /proc/no/such/dir/file.tmp: "), std::string::npos) << error;
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << "the reason is kept: " << error;
}

TEST(Random, SeededRangesStayInBoundsAndRepeat) {
  Random::InitState(42);
  std::vector<float> first;
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 20000; ++i) {
    const float v = Random::Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    // The upper bound is exclusive: -2 to 2 can come up, and both ends must appear within the
    // 20000 draws.
    const int r = Random::Range(-2, 3);
    ASSERT_GE(r, -2);
    ASSERT_LT(r, 3);
    sawLow |= r == -2;
    sawHigh |= r == 2;
    if (i < 5) first.push_back(v);
  }
  EXPECT_TRUE(sawLow && sawHigh);
  EXPECT_EQ(Random::Range(5, 5), 5);
  Random::InitState(42);
  for (float v : first) {
    EXPECT_EQ(Random::Value(), v);
    // Repeats the draw made after each Value in the first loop, so both runs use the sequence in
    // the same order.
    Random::Range(-2, 3);
  }
}

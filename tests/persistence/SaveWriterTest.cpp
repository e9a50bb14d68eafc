// The background writer: the latest snapshot reaches the disk, a queued one is
// replaced by a newer one, failures reach the log on the caller's thread, and
// nothing submitted is lost when the writer goes away.
#include <gtest/gtest.h>

#include <filesystem>

#include "SaveFixtures.h"
#include "engine/core/Log.h"
#include "engine/core/Storage.h"
#include "game/persistence/SaveJson.h"
#include "game/persistence/SaveWriter.h"

namespace fs = std::filesystem;

namespace {

using SaveFixtures::Folder;

YG::SavesYG Numbered(int n) {
  YG::SavesYG s;
  s.Sensitivity = static_cast<float>(n);
  for (int i = 0; i < n % 7; ++i) s.Session.Segments.push_back({"road", {0, i}});
  return s;
}

TEST(SaveWriter, ABurstOfSnapshotsEndsWithTheLatestOnDisk) {
  const std::string path = Folder("burst") + "/save.json";
  YG::SaveWriter writer;
  for (int i = 1; i <= 200; ++i) writer.Submit(path, Numbered(i));
  writer.Wait();
  EXPECT_EQ(Engine::ReadFile(path).value_or(""), YG::ToJson(Numbered(200)));
  const auto stats = writer.GetStats();
  EXPECT_EQ(stats.submitted, 200u);
  EXPECT_EQ(stats.written + stats.merged, 200u) << "every snapshot is written or replaced by a newer one";
  EXPECT_GE(stats.written, 1u);
  EXPECT_EQ(stats.failed, 0u);

  writer.Submit(path, Numbered(3));  // the writer keeps working after it was idle
  writer.Wait();
  EXPECT_EQ(Engine::ReadFile(path).value_or(""), YG::ToJson(Numbered(3)));
}

TEST(SaveWriter, AFailedWriteIsLoggedByTheCallerAndTheNextOneStillLands) {
  const std::string dir = Folder("fail");
  YG::SaveWriter writer;
  Engine::LogCapture log;
  ASSERT_TRUE(Engine::WriteFileAtomic(dir + "/blocker", "a file where a folder should be"));
  writer.Submit(dir + "/blocker/save.json", Numbered(1));
  writer.Wait();
  EXPECT_EQ(writer.GetStats().failed, 1u);
  EXPECT_TRUE(log.Contains("[SaveWriter] cannot write " + dir + "/blocker/save.json"));

  writer.Submit(dir + "/save.json", Numbered(2));
  writer.Wait();
  EXPECT_EQ(Engine::ReadFile(dir + "/save.json").value_or(""), YG::ToJson(Numbered(2)));
}

// Every autosave fails the same way on a broken disk: the reason is logged
// once, again only when it changes, and the failing state lasts until a write lands.
TEST(SaveWriter, AFailureIsLoggedOnceWithItsReasonUntilItChangesOrAWriteLands) {
  const std::string dir = Folder("repeat");
  ASSERT_TRUE(Engine::WriteFileAtomic(dir + "/blocker", "a file where a folder should be"));
  YG::SaveWriter writer;
  Engine::LogCapture log;
  const struct {
    std::string path;
    bool fails;
    const char* logged;  // the line this write adds, or "" for none
  } steps[] = {
      {dir + "/blocker/save.json", true, "/blocker is a file, not a folder"},
      {dir + "/blocker/save.json", true, ""},
      {dir + "/blocker/save.json", true, ""},
      {dir + "/blocker/deeper/save.json", true, "Not a directory"},
      {dir + "/save.json", false, "[SaveWriter] saving works again"},
      {dir + "/save.json", false, ""},
      {dir + "/blocker/save.json", true, "/blocker is a file, not a folder"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.path);
    const size_t before = log.Lines().size();
    writer.Submit(step.path, Numbered(1));
    writer.Wait();
    EXPECT_EQ(writer.Failing(), step.fails);
    if (*step.logged) {
      ASSERT_EQ(log.Lines().size(), before + 1);
      EXPECT_NE(log.Lines().back().text.find(step.logged), std::string::npos) << log.Lines().back().text;
    } else {
      EXPECT_EQ(log.Lines().size(), before) << log.Lines().back().text;
    }
  }
}

TEST(SaveWriter, TheLastSnapshotIsWrittenWhenTheWriterGoesAway) {
  const std::string path = Folder("last") + "/save.json";
  {
    YG::SaveWriter writer;
    for (int i = 1; i <= 20; ++i) writer.Submit(path, Numbered(i));
  }  // no Wait: the destructor finishes the work
  EXPECT_EQ(Engine::ReadFile(path).value_or(""), YG::ToJson(Numbered(20)));
}

}  // namespace

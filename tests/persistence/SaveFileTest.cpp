// save.json on disk: replaced whole, broken files kept aside, and never torn
// by a process killed in the middle of a save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>

#include "SaveFixtures.h"
#include "engine/core/Log.h"
#include "engine/core/Storage.h"
#include "game/persistence/SaveFile.h"
#include "game/persistence/SaveJson.h"

namespace fs = std::filesystem;

namespace {

using SaveFixtures::Folder;

std::string Text(const std::string& path) { return Engine::ReadFile(path).value_or("<missing>"); }

TEST(SaveFile, SaveReplacesTheFileWholeAndLoadsItBack) {
  const std::string path = Folder("roundtrip") + "/save.json";
  EXPECT_EQ(YG::SaveFile::Load(path).status, YG::SaveLoadStatus::Missing);
  EXPECT_EQ(YG::SaveFile::Load(path).data, YG::SavesYG{});
  EXPECT_FALSE(fs::exists(path)) << "loading alone never creates the file";

  ASSERT_TRUE(YG::SaveFile::Save(path, SaveFixtures::Large(100, 10, 10)));
  const YG::SavesYG small = SaveFixtures::OneOfEach();
  std::string error;
  ASSERT_TRUE(YG::SaveFile::Save(path, small, &error)) << error;
  EXPECT_EQ(Text(path), YG::ToJson(small)) << "a shorter save leaves no tail of the longer one";

  const YG::SaveLoadResult loaded = YG::SaveFile::Load(path);
  EXPECT_EQ(loaded.status, YG::SaveLoadStatus::Loaded);
  EXPECT_EQ(loaded.data, small);
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(path).parent_path()), fs::directory_iterator{}), 1)
      << "no temporary file is left beside the save";
}

TEST(SaveFile, SaveIntoAnUnwritablePlaceReportsFailure) {
  const std::string blocker = Folder("blocked") + "/file";
  ASSERT_TRUE(Engine::WriteFileAtomic(blocker, "x"));
  std::string error;
  EXPECT_FALSE(YG::SaveFile::Save(blocker + "/save.json", YG::SavesYG{}, &error));
  EXPECT_FALSE(error.empty());
}

// Each broken file goes to the next free name; older copies stay as they were.
TEST(SaveFile, BrokenFilesAreKeptAsideAndNeverOverwritten) {
  const std::string dir = Folder("broken");
  const std::string path = dir + "/save.json";
  const char* contents[] = {"{\"Sensitivity\":", "", "[1,2,3]", "{\"Session\":{\"Cars\":[7,]}}"};
  const char* names[] = {"save.json.broken", "save.json.broken.1", "save.json.broken.2", "save.json.broken.3"};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(Engine::WriteFileAtomic(path, contents[i]));
    Engine::LogCapture log;
    const YG::SaveLoadResult r = YG::SaveFile::Load(path);
    EXPECT_EQ(r.status, YG::SaveLoadStatus::Broken);
    EXPECT_EQ(r.data, YG::SavesYG{});
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(r.movedTo, dir + "/" + names[i]);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(log.CountLevel(Engine::LogLevel::Warning), 1);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains(names[i])) << log.Lines()[0].text;
    for (int j = 0; j <= i; ++j) EXPECT_EQ(Text(dir + "/" + names[j]), contents[j]) << names[j];
  }
  // The game goes on: the next save writes a good file again.
  ASSERT_TRUE(YG::SaveFile::Save(path, YG::SavesYG{}));
  EXPECT_EQ(YG::SaveFile::Load(path).status, YG::SaveLoadStatus::Loaded);
}

// A child process saves in a tight loop and is killed with SIGKILL at random
// moments; whatever is on disk afterwards must be one complete save.
TEST(SaveFile, KillingTheProcessWhileSavingNeverTearsTheFile) {
  const std::string path = Folder("killed") + "/save.json";
  YG::SavesYG big = SaveFixtures::Large(1000, 100, 50);
  YG::SavesYG small = SaveFixtures::OneOfEach();
  ASSERT_TRUE(YG::SaveFile::Save(path, small));

  std::mt19937 rng(std::random_device{}());
  constexpr int kRounds = 10;
  for (int round = 0; round < kRounds; ++round) {
    int started[2];
    ASSERT_EQ(::pipe(started), 0);
    const std::string mark = "round" + std::to_string(round) + "-";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Alternate a large and a small session so a torn write could not pass
      // for either; the mark tells the parent which save it sees.
      ::close(started[0]);
      const auto stopAt = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      for (int i = 0; std::chrono::steady_clock::now() < stopAt; ++i) {
        YG::SavesYG& s = i % 2 ? small : big;
        s.Session.CharacterObject.VehicleId = mark + std::to_string(i);
        YG::SaveFile::Save(path, s);
        if (i == 0 && ::write(started[1], "s", 1) != 1) ::_exit(1);
      }
      ::_exit(0);
    }
    ::close(started[1]);
    char c = 0;
    ASSERT_EQ(::read(started[0], &c, 1), 1) << "the child saved once";
    ::close(started[0]);
    ::usleep(rng() % 30000);
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child was still saving when killed";

    const auto text = Engine::ReadFile(path);
    ASSERT_TRUE(text.has_value()) << "round " << round;
    YG::SavesYG read;
    std::string error;
    ASSERT_TRUE(YG::FromJson(*text, read, &error)) << "round " << round << ": " << error;
    EXPECT_EQ(YG::ToJson(read), *text);
    EXPECT_EQ(read.Session.CharacterObject.VehicleId.rfind(mark, 0), 0u) << read.Session.CharacterObject.VehicleId;
  }
}

}  // namespace

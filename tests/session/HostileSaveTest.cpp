// Saves the reader accepts but no real session writes, given to the built game
// with --continue: positions and cells beyond the world, thousands of
// segments, a heap of items on one spot, and a save whose last continue never
// reached its first frame. Each starts, plays, and says what it refused.

#include <gtest/gtest.h>

#include "tests/session/GameProcess.h"

namespace SessionTests {

namespace {

// The cases edit this save's JSON as text, so some numbers here are search keys: the player's x of
// 5.7, the car's x of 6.0 and the cell (0, 0). Change one and its Replace call below finds
// nothing.
YG::SavesYG Good() {
  YG::SavesYG save;
  save.Session.HasSave = true;
  save.Session.CharacterObject.ObjectData = {{5.7f, 0.42f, -1.9f}, {0, 0, 0, 1}};
  save.Session.CharacterObject.Health = save.Session.CharacterObject.Food = save.Session.CharacterObject.Stamina = 100;
  save.Session.Cars.push_back({"starter_car", "Car", {{{6.0f, 0.7f, -2.3f}, {0, 0, 0, 1}}, 30}});
  save.Session.Segments.push_back({"road_rocks", {0, 0}});
  save.Session.TimeOfDay = 12;
  return save;
}

// Swaps the first match only. Without a match the text comes back unchanged, so the case would run
// the good save and fail later, on its missing refusal lines.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

struct HostileCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;  // each refusal, in one line
  // Makes the test put a save.json.continuing marker beside the save before the start, and expect
  // save.json.broken afterwards.
  bool crashedBefore = false;      // the last continue of this save never reached its first frame
};

}  // namespace

TEST(HostileSave, EachCaseStartsPlaysAndNamesWhatItRefused) {
  const std::string good = YG::ToJson(Good());
  YG::SavesYG segments = Good();
  // The 2000 cells run from x = -1000 to 999, and x = 0 repeats the cell Good() already lists,
  // which gives the case its "listed twice" line besides the one about the excess.
  for (int x = -1000; x < 1000; ++x) segments.Session.Segments.push_back({"road_rocks", {x, 0}});
  YG::SavesYG heap = Good();
  // All lie at (8, 1, 2): the spot holds 8, so 1000 - 8 = 992 are refused.
  for (int i = 0; i < 1000; ++i) heap.Session.Items.push_back({"cannedFood", {{8, 1, 2}, {0, 0, 0, 1}}, false, ""});

  const std::vector<HostileCase> cases = {
      {"cells at the 32-bit ends",
       Replace(good, R"("Position":{"x":0,"y":0})", R"("Position":{"x":2147483647,"y":-2147483647})"),
       {"Session.Segments[0].Position.x: 2147483647 is outside the world",
        "Session.Segments[0].Position.y: -2147483647 is outside the world"}},
      {"the player beyond the world",
       Replace(good, R"("x":5.7)", R"("x":1e20)"),
       {"Session.CharacterObject.ObjectData.Position.x: 1e20 is outside the world"}},
      {"a car at the largest float",
       Replace(good, R"("x":6.0)", R"("x":3.4e38)"),
       {"Session.Cars[0].Data.ObjectData.Position.x: 3.4e38 is outside the world"}},
      {"two thousand segments",
       YG::ToJson(segments),
       {"[Load] Segment cell (0, 0) is listed twice", "saved segments beyond the 5 cells streaming keeps"}},
      {"a thousand items on one spot", YG::ToJson(heap), {"[Load] 992 saved items lie on a spot that holds 8 already"}},
      {"a continue that never reached a frame",
       good,
       {"save.json: the last start that continued it did not reach its first frame; kept as save.json.broken",
        "Saves empty"},
       true},
  };

  ScratchDir dir("hostile");
  struct Running {
    // Points into cases, which must not change size while runs is in use.
    const HostileCase* c;
    fs::path data;
    std::unique_ptr<GameProcess> game;
  };
  std::vector<Running> runs;
  // Every game is started here and waited for in the next loop, so the cases run side by side; a
  // numbered data folder and log keep their files apart.
  for (size_t i = 0; i < cases.size(); ++i) {
    const fs::path data = dir / ("data" + std::to_string(i));
    fs::create_directories(data);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // game starts. Binary mode keeps the bytes for the later comparison with save.json.broken.
    std::ofstream(data / "save.json", std::ios::binary) << cases[i].text;
    if (cases[i].crashedBefore) std::ofstream(data / "save.json.continuing") << "continuing\n";
    runs.push_back(
        {&cases[i], data,
         std::make_unique<GameProcess>(std::vector<std::string>{"--headless", "--frames", "30", "--dt", "0.02",
                                                                "--continue", "--data-dir", data.string()},
                                       dir / ("log" + std::to_string(i) + ".txt"))});
  }
  for (Running& run : runs) {
    SCOPED_TRACE(run.c->name);
    const int status = run.game->Wait();
    const std::string out = run.game->Output();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_EQ(out.find("AddressSanitizer"), std::string::npos) << out;
    // The wording of UBSan reports, which by default let the program run on, so the exit code
    // alone would not show one.
    EXPECT_EQ(out.find("runtime error"), std::string::npos) << out;
    EXPECT_EQ(out.find("=nan"), std::string::npos) << "the summary has numbers: " << out;
    EXPECT_NE(out.find("summary frames=30"), std::string::npos) << "it played: " << out;
    for (const std::string& line : run.c->lines) {
      const size_t at = out.find(line);
      EXPECT_NE(at, std::string::npos) << line << "\n" << out;
      // A second copy is looked for just behind the start of the first; a missing line has already
      // failed above.
      if (at != std::string::npos) {
        EXPECT_EQ(out.find(line, at + 1), std::string::npos) << "said once: " << line;
      }
    }
    EXPECT_FALSE(fs::exists(run.data / "save.json.continuing")) << "the continued session played its first frame";
    EXPECT_EQ(fs::exists(run.data / "save.json.broken"), run.c->crashedBefore);
    if (run.c->crashedBefore) {
      EXPECT_EQ(ReadText(run.data / "save.json.broken"), run.c->text) << "kept as it was";
    }
    const auto saved = ReadSave(run.data);
    ASSERT_TRUE(saved) << out;
    EXPECT_TRUE(saved->Session.HasSave);
  }
}

}  // namespace SessionTests

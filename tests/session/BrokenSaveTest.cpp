// A broken or hand-edited save.json given to the built game with --continue:
// each case starts and plays, says what was wrong in one clear line, keeps an
// unreadable file aside, and the session it then saves on quit reads whole.

#include <gtest/gtest.h>

#include <set>

#include "tests/session/GameProcess.h"

namespace SessionTests {

namespace {

// A session as the game writes it: the player seated in the starting car.
std::string GoodSave() {
  YG::SavesYG save;
  save.Session.HasSave = true;
  // Quaternions are given w first: 0.707, 0, 0.707, 0 has w and y at 0.707, a quarter turn about
  // the y axis.
  save.Session.CharacterObject.ObjectData = {{5.7f, 0.42f, -1.9f}, {0.707f, 0, 0.707f, 0}};
  save.Session.CharacterObject.Health = save.Session.CharacterObject.Food = save.Session.CharacterObject.Stamina = 100;
  save.Session.CharacterObject.IsInCar = true;
  // Must equal the UniqueId of the car pushed below; one case breaks exactly this link.
  save.Session.CharacterObject.VehicleId = "starter_car";
  save.Session.Cars.push_back({"starter_car", "Car", {{{6.0f, 0.7f, -2.3f}, {1, 0, 0, 0}}, 30}});
  save.Session.Segments.push_back({"road_rocks", {0, 0}});
  save.Session.TimeOfDay = 20;
  return YG::ToJson(save);
}

// Edits the first match only. When nothing matches, the text comes back unchanged, so a case whose
// pattern no longer fits what the game writes would quietly hand over a good save.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

struct BrokenCase {
  const char* name;
  std::string text;
  bool keptAside;       // unreadable: moved to save.json.broken, the game goes on fresh
  const char* logLine;  // the clear line that says what was wrong
};

}  // namespace

TEST(BrokenSave, EachCaseStartsPlaysSaysWhyAndSavesAWholeSessionOnQuit) {
  const std::string good = GoodSave();
  // Has to match the game's JSON character for character, down to 6.0 and 30.0, because it serves
  // as a search pattern. The rotation 1, 0, 0, 0 in GoodSave appears here as w 1.0.
  const std::string car = R"({"UniqueId":"starter_car","PrefabId":"Car","Data":{"ObjectData":{"Position":)"
                          R"({"x":6.0,"y":0.7,"z":-2.3},"Rotation":{"x":0.0,"y":0.0,"z":0.0,"w":1.0}},"Fuel":30.0}})";
  // Only the twice-listed case uses this record: it puts one copy before the starting car and one
  // after. Its fuel of 5.0 differs from the car's 30.0, so the saved record can be recognised
  // later.
  const std::string bike = R"({"UniqueId":"bike_9_0","PrefabId":"Motorcycle","Data":{"ObjectData":{"Position":)"
                           R"({"x":12.0,"y":0.5,"z":4.0},"Rotation":{"x":0.0,"y":0.0,"z":0.0,"w":1.0}},"Fuel":5.0}})";
  // A case may carry several faults, but just the one named by its log line is looked for. The
  // binary text needs its explicit length of 13, since it begins with a zero byte and would
  // otherwise be cut to an empty string.
  const std::vector<BrokenCase> cases = {
      {"truncated", good.substr(0, good.size() / 2), true, "is not a valid save"},
      {"empty", "", true, "is not a valid save"},
      {"not an object", "[1, 2, 3]", true, "is not a valid save"},
      {"binary", std::string("\x00\xff\xfe{\"Session\"", 13), true, "is not a valid save"},
      {"wrong types",
       Replace(Replace(Replace(good, "\"Fuel\":30.0", "\"Fuel\":\"full\""), "\"Pitch\":0.0", "\"Pitch\":[1]"),
               "\"TimeOfDay\":20.0", "\"TimeOfDay\":1e999"),
       false, "Session.Cars[0].Data.Fuel: expected a number"},
      {"lists of the wrong kind", Replace(good, "\"Items\":[]", "\"Items\":{\"a\":1}"), false, "Session.Items"},
      {"unknown templates",
       Replace(Replace(Replace(good, "\"UniqueId\":\"starter_car\",\"PrefabId\":\"Car\"",
                               "\"UniqueId\":\"tank_1\",\"PrefabId\":\"tank\""), "\"road_rocks\"",
                       "\"no_such_segment\""),
               "\"Items\":[]",
               R"("Items":[{"ID":"no_such_item","ObjectData":{"Position":{"x":1.0,"y":1.0,"z":1.0},)"
               R"("Rotation":{"x":0.0,"y":0.0,"z":0.0,"w":1.0}},"SaveOnlyPos":false,"UniqueID":""}])"),
       false, "[Load] Car template tank is not registered; car tank_1 is not restored"},
      {"a car listed twice", Replace(good, "\"Cars\":[" + car, "\"Cars\":[" + bike + "," + car + "," + bike), false,
       "[Load] CharacterObject"},
      {"a cell listed twice",
       Replace(good, "\"Segments\":[", R"("Segments":[{"ID":"road_rocks","Position":{"x":0,"y":0}},)"), false,
       "[Load] Segment cell (0, 0) is listed twice"},
      {"seated in a car that is not there", Replace(good, "\"VehicleId\":\"starter_car\"", "\"VehicleId\":\"gone\""),
       false, "gone"},
  };
  // Stops here if the save format has changed, before Replace can leave the cases unedited.
  ASSERT_NE(good.find(car), std::string::npos) << "the cases edit the text the game writes: " << good;

  // Declared before the runs, so it is destroyed after them: children still running are killed
  // first, then their folders go.
  ScratchDir dir("broken");
  // GameProcess can be neither copied nor moved, hence the pointer, which lets the vector grow.
  // The case pointer stays good because the list of cases never changes.
  struct Running {
    const BrokenCase* c;
    fs::path data;
    std::unique_ptr<GameProcess> game;
  };
  std::vector<Running> runs;
  // All games are started before the first is waited for, so they run side by side, each with its
  // own data folder and log.
  for (size_t i = 0; i < cases.size(); ++i) {
    const fs::path data = dir / ("data" + std::to_string(i));
    fs::create_directories(data);
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before the game starts. Binary mode keeps every byte as given.
    std::ofstream(data / "save.json", std::ios::binary) << cases[i].text;
    runs.push_back({&cases[i], data,
                    std::make_unique<GameProcess>(std::vector<std::string>{"--headless", "--frames", "30", "--dt",
                                                                           "0.02", "--continue", "--data-dir",
                                                                           data.string()},
                                                  dir / ("log" + std::to_string(i) + ".txt"))});
  }
  for (Running& run : runs) {
    SCOPED_TRACE(run.c->name);
    const int status = run.game->Wait();
    const std::string out = run.game->Output();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    // The child's stderr goes to the same log. Sanitizer reports are searched for by text because
    // an undefined-behaviour report need not change the exit code.
    EXPECT_EQ(out.find("AddressSanitizer"), std::string::npos) << out;
    EXPECT_EQ(out.find("runtime error"), std::string::npos) << out;
    EXPECT_NE(out.find("summary frames=30"), std::string::npos) << "it played: " << out;
    EXPECT_NE(out.find(run.c->logLine), std::string::npos) << out;
    // Checked both ways: a readable file with bad fields must not be moved aside.
    EXPECT_EQ(fs::exists(run.data / "save.json.broken"), run.c->keptAside);
    if (run.c->keptAside) {
      EXPECT_EQ(ReadText(run.data / "save.json.broken"), run.c->text) << "kept aside as it was";
      EXPECT_NE(out.find("Saves empty"), std::string::npos) << "a fresh save has no session: " << out;
    }
    // What the quit saved reads whole, every car once.
    std::vector<std::string> warnings;
    const auto saved = ReadSave(run.data, nullptr, &warnings);
    ASSERT_TRUE(saved) << out;
    // The message is evaluated only on failure, so warnings[0] is not touched when the list is
    // empty.
    EXPECT_TRUE(warnings.empty()) << warnings[0];
    EXPECT_TRUE(saved->Session.HasSave);
    // A multiset keeps repeats, so a car saved twice counts 2; a plain set would hide it.
    std::multiset<std::string> ids;
    for (const auto& c : saved->Session.Cars) ids.insert(c.UniqueId);
    for (const std::string& id : ids) EXPECT_EQ(ids.count(id), 1u) << id << " saved twice";
    // Compared with the name in the table above; renaming the case there without this line would
    // skip the check silently.
    if (std::string(run.c->name) == "a car listed twice") {
      EXPECT_EQ(ids.count("bike_9_0"), 1u) << "the listed motorcycle is made once";
      for (const auto& c : saved->Session.Cars) {
        if (c.UniqueId == "bike_9_0") {
          EXPECT_NEAR(c.Data.Fuel, 5.0f, 0.01f);
        }
      }
    }
    if (std::string(run.c->name) == "seated in a car that is not there") {
      EXPECT_FALSE(saved->Session.CharacterObject.IsInCar) << "he stays on foot";
    }
  }
}

}  // namespace SessionTests

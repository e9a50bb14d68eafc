// A fixed-seed drive past the gas station and the village: which segments the
// road makes, every loot copy with where it was drawn, and the save text at
// the end are pinned. Streaming may be reorganised for speed (work spread
// over frames, records kept differently); what the player meets and what the
// file holds must not change with it.

#include <cstdint>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Storage.h"
#include "game/persistence/SaveJson.h"
#include "game/session/SaveManager.h"
#include "game/world/CollectionSpawner.h"
#include "game/world/SegmentSpawner.h"
#include "tests/e2e/GameRun.h"

namespace SessionTests {
namespace {

using namespace E2E;

uint64_t Fnv1a(const std::string& text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

// A text split into its numbers and the rest (numbers replaced by '#').
struct Numbers {
  std::string skeleton;
  std::vector<double> values;
};
Numbers SplitNumbers(const std::string& text) {
  static const std::regex number(R"(-?\d+(\.\d+)?(e-?\d+)?)");
  Numbers n;
  auto at = text.cbegin();
  for (std::sregex_iterator it(text.begin(), text.end(), number), end; it != end; ++it) {
    n.skeleton.append(at, text.cbegin() + it->position());
    n.skeleton += '#';
    n.values.push_back(std::stod(it->str()));
    at = text.cbegin() + it->position() + it->length();
  }
  n.skeleton.append(at, text.cend());
  return n;
}

// Every segment made, in order, and every loot copy as it first appears (its
// template and the point it was drawn at, before physics moves it).
struct DriveLog {
  std::string segments;
  std::string loot;
  std::map<const CollectionSpawner*, size_t> seen;

  void Poll(const SegmentSpawner& road) {
    for (const Ref<Segment>& s : road.Segments()) {
      if (!s) continue;
      for (CollectionSpawner* spawner : s->GetGameObject()->GetComponentsInChildren<CollectionSpawner>()) {
        size_t& n = seen[spawner];
        const auto& made = spawner->SpawnedObjects();
        for (; n < made.size(); ++n) {
          const GameObject* o = made[n].Get();
          if (!o) continue;
          const Vec3 p = o->GetTransform()->Position();
          loot += fmt::format("{} {} {:.3f} {:.3f} {:.3f}\n", s->GridPos.x, o->Name(), p.x, p.y, p.z);
        }
      }
    }
  }
};

TEST(FixedSeedDrive, MakesTheSameSegmentsLootAndSaveText) {
  GameRun game;
  game.Load(1);
  SegmentSpawner* road = SegmentSpawner::Instance();
  ASSERT_NE(road, nullptr);
  DriveLog drive;
  const EventToken token = SegmentSpawner::OnSegmentLoaded.Add(
      [&](Segment* s) { drive.segments += fmt::format("{} {}\n", s->ID, s->GridPos.x); });
  game.Frames(119);
  drive.Poll(*road);
  CarControllerV2* car = game.BuildStarterCar();
  ASSERT_NE(car, nullptr);
  drive.Poll(*road);
  ASSERT_TRUE(game.Console().Execute("seat"));
  ASSERT_TRUE(game.Console().Execute("ignition"));
  ASSERT_TRUE(game.Console().Execute("autodrive 102"));
  for (int frame = 0; frame < 60 * 90 && car->GetTransform()->Position().x < 1300; ++frame) {
    game.Frames(1);
    drive.Poll(*road);
  }
  SegmentSpawner::OnSegmentLoaded.Remove(token);
  ASSERT_GE(car->GetTransform()->Position().x, 1300.0f);
  EXPECT_NE(drive.segments.find("gas_station 10"), std::string::npos) << drive.segments;
  EXPECT_NE(drive.segments.find("village 20"), std::string::npos) << drive.segments;

  YG::SavesYG save;
  save.Session = SaveManager::Instance()->Capture({});
  const std::string text = YG::ToJson(save);

  EXPECT_EQ(Fnv1a(drive.segments), 3214901469797261876ull) << drive.segments;
  EXPECT_EQ(Fnv1a(drive.loot), 9842933826305436835ull) << drive.loot;
  // The save text: every record and field exactly, every number within a
  // centimetre (bodies that join the physics world in another frame or order
  // settle the car a fraction of a millimetre differently; no player sees it).
  const auto expected = Engine::ReadFile(std::string(RW_SESSION_FIXTURES) + "/fixed_seed_drive_save.json");
  ASSERT_TRUE(expected);
  std::string want = *expected;
  while (!want.empty() && (want.back() == '\n' || want.back() == '\r')) want.pop_back();
  const Numbers got = SplitNumbers(text), pinned = SplitNumbers(want);
  EXPECT_EQ(got.skeleton, pinned.skeleton) << text;
  ASSERT_EQ(got.values.size(), pinned.values.size());
  for (size_t i = 0; i < got.values.size(); ++i)
    EXPECT_NEAR(got.values[i], pinned.values[i], 0.01) << "number " << i << " of " << text;
}

}  // namespace
}  // namespace SessionTests

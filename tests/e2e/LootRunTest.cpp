// The game scene's loot, played headless: once the row has streamed in, loot
// lies on its segments and inside no collider; driving on past a gas station
// and a village, the loot of every released segment goes with it, and the live
// loot and the scene's object count stay bounded.

#include <map>
#include <set>

#include "game/items/Item.h"
#include "game/vehicle/CarControllerV2.h"
#include "game/world/CollectionSpawner.h"
#include "game/world/PropsManager.h"
#include "game/world/RObject.h"
#include "game/world/SegmentSpawner.h"
#include "tests/e2e/GameRun.h"
#include "tests/e2e/Placement.h"

namespace E2E {
namespace {

// The loot copies of every kept segment, by the segment's cell.
std::map<int, std::vector<Ref<GameObject>>> LootBySegment(const SegmentSpawner* road) {
  std::map<int, std::vector<Ref<GameObject>>> out;
  for (const Ref<Segment>& s : road->Segments())
    for (CollectionSpawner* spawner : s->GetGameObject()->GetComponentsInChildren<CollectionSpawner>())
      for (const Ref<GameObject>& o : spawner->SpawnedObjects()) out[s->GridPos.x].push_back(o);
  return out;
}

TEST(LootRun, LootLiesOnItsSegmentsAndGoesWithThemWhileDrivingOn) {
  GameRun game;
  game.Load(1);
  SegmentSpawner* road = SegmentSpawner::Instance();
  ASSERT_NE(road, nullptr);
  // Loot the scene itself holds is not the streamer's business.
  std::set<const GameObject*> sceneOwn;
  for (RObject* r : FindObjectsOfType<RObject>()) sceneOwn.insert(r->GetGameObject());

  game.Frames(120);  // five segments, their loot 0.1 s after each, and 1.5 s to settle
  ASSERT_EQ(road->Segments().size(), 5u);
  const float half = static_cast<float>(road->SegmentSize()) * 0.5f;
  // What the save would write for a spawned item leads the restore back to its template.
  auto checkSaveIdentity = [&](GameObject* o) {
    Item* item = o->GetComponent<Item>();
    if (!item) return;
    const YG::ItemData data = item->GetData();
    const RObject* mark = o->GetComponent<RObject>();
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(data.SaveOnlyPos, mark->SaveOnlyPosition());
    EXPECT_EQ(data.UniqueID, mark->UniqueID());
    const RObject* found = PropsManager::Instance() ? PropsManager::Instance()->GetItem(data.ID) : nullptr;
    ASSERT_NE(found, nullptr) << "no loot template named " << data.ID;
    EXPECT_EQ(found->GetGameObject()->Name() + "(Clone)", o->Name());
  };
  // Settled loot of one segment: on it, above the ground and inside no collider.
  std::vector<std::string> problems;
  size_t lootChecked = 0;
  auto checkSettled = [&](int cell, const std::vector<Ref<GameObject>>& loot) {
    for (const Ref<GameObject>& o : loot) {
      if (!o) {
        problems.push_back("loot of the kept segment at cell " + std::to_string(cell) + " is gone");
        continue;
      }
      ++lootChecked;
      const Vec3 p = o->GetTransform()->Position();
      const std::string at = PathOf(o.Get()) + " at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " +
                             std::to_string(p.z) + ")";
      if (std::abs(p.x - static_cast<float>(cell) * 2 * half) > half || std::abs(p.z) > half)
        problems.push_back(at + " is off its segment");
      if (p.y <= 0.0f || p.y >= 0.5f) problems.push_back(at + " is not lying on the ground");
      for (const std::string& line : StartsInside(o.Get())) problems.push_back(line);
      checkSaveIdentity(o.Get());
    }
  };
  std::vector<Ref<GameObject>> firstRow;
  std::map<int, int> framesKept;  // per cell, frames since it was first seen
  for (auto& [cell, loot] : LootBySegment(road)) {
    checkSettled(cell, loot);
    firstRow.insert(firstRow.end(), loot.begin(), loot.end());
    framesKept[cell] = 1000;  // checked
  }

  // Drive east past the gas station (x = 500) and the village (x = 1,000).
  CarControllerV2* car = game.BuildStarterCar();
  ASSERT_NE(car, nullptr);
  ASSERT_TRUE(game.Console().Execute("seat"));
  ASSERT_TRUE(game.Console().Execute("ignition"));
  ASSERT_TRUE(game.Console().Execute("autodrive 102"));
  Scene* scene = game.runtime.Scenes().ActiveScene();
  const size_t objectsAtStart = scene->AllObjects().size();
  size_t mostObjects = objectsAtStart, mostLoot = 0;
  std::set<std::string> templatesSeen;
  for (int frame = 0; frame < 60 * 90 && car->GetTransform()->Position().x < 1300; ++frame) {
    game.Frames(1);
    // Each new segment's loot once it has had 1.5 s to come down.
    for (const Ref<Segment>& segment : road->Segments())
      if (++framesKept[segment->GridPos.x] == 90)
        checkSettled(segment->GridPos.x, LootBySegment(road)[segment->GridPos.x]);
    if (frame % 10) continue;
    // Every live loot copy belongs to a spawner of a kept segment.
    std::set<const GameObject*> owned;
    for (auto& [cell, loot] : LootBySegment(road))
      for (const Ref<GameObject>& o : loot)
        if (o) owned.insert(o.Get());
    size_t live = 0;
    for (RObject* r : FindObjectsOfType<RObject>()) {
      const GameObject* o = r->GetGameObject();
      if (sceneOwn.count(o)) continue;
      // Placed by hand in a segment template: it is the segment's own child and goes with it.
      if (o->GetTransform()->Parent() && o->GetComponentInParent<Segment>(true)) continue;
      ++live;
      templatesSeen.insert(o->Name());
      ASSERT_TRUE(owned.count(o)) << PathOf(o) << " outlived its segment (frame " << frame << ")";
    }
    mostLoot = std::max(mostLoot, live);
    mostObjects = std::max(mostObjects, scene->AllObjects().size());
  }
  EXPECT_GE(car->GetTransform()->Position().x, 1300) << "the drive fell short";
  EXPECT_GE(lootChecked, 20u) << "too little loot along 1.3 km";
  EXPECT_TRUE(problems.empty()) << Join(problems);
  int firstRowLeft = 0;
  for (const Ref<GameObject>& o : firstRow) firstRowLeft += o ? 1 : 0;
  EXPECT_EQ(firstRowLeft, 0) << "loot of the first row outlived its segments";
  EXPECT_TRUE(templatesSeen.count("canister(Clone)")) << "no fuel on the way past a gas station";
  // Five segments' worth: never more than their spawners may make.
  EXPECT_LE(mostLoot, 5u * 7u);
  EXPECT_LE(mostObjects, objectsAtStart * 3 / 2) << "objects at the start " << objectsAtStart;
  EXPECT_EQ(game.ProblemCount(), 0) << game.Problems();
}

}  // namespace
}  // namespace E2E

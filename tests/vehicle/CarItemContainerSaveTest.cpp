// The starting car's bed on the real game scene: what lies in it rides along
// when the car is driven, is taken out with the interaction key, is saved with
// the session and lies in it again after Continue, and stays with the car when
// the player walks far off and comes back.

#include <filesystem>

#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/interaction/ItemHandler.h"
#include "game/items/Item.h"
#include "game/platform/DunePluginAndroid.h"
#include "game/platform/PlatformIntegration.h"
#include "game/player/FPSController.h"
#include "game/session/SaveManager.h"
#include "game/vehicle/CarItemContainer.h"
#include "game/world/CollectionSpawner.h"
#include "game/world/PropsManager.h"
#include "tests/e2e/GameRun.h"
#include "tests/e2e/PlayerBot.h"

namespace VehicleTests {
namespace {

using namespace E2E;

// Clears the data folder first and then the save data held by the plugin, so a run starts with
// neither. The error_code overload turns a folder that can't be opened into an empty range instead
// of an exception.
void FreshDevice() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(Paths::DataFolder(), ec))
    std::filesystem::remove_all(entry.path(), ec);
  DunePluginAndroid::ForgetSaveData();
}

// Looked up afresh on each call, so it follows the car across a reload. It gives null without a
// car or a container; InBed and DropIntoBed use the result unchecked, so the car must be there
// before they are called.
CarItemContainer* StarterCargo() {
  CarControllerV2* car = GameRun::StarterCar();
  return car ? car->GetGameObject()->GetComponentInChildren<CarItemContainer>() : nullptr;
}

// Positions in the car's own frame stay comparable while the car drives and between two runs,
// where world positions would not.
Vec3 InCar(const Vec3& world) { return GameRun::StarterCar()->GetTransform()->InverseTransformPoint(world); }
Vec3 FromCar(const Vec3& local) { return GameRun::StarterCar()->GetTransform()->TransformPoint(local); }

// A copy of an item template dropped from just above a point of the bed.
Item* DropIntoBed(GameRun& game, const std::string& id, const Vec3& local) {
  RObject* original = PropsManager::Instance()->GetItem(id);
  EXPECT_NE(original, nullptr) << id;
  if (!original) return nullptr;
  // The copy appears 0.3 above the asked point, measured in the car's frame: a local height of
  // 0.22 spawns it at 0.52. The identity rotation is in world space, however the car is turned.
  GameObject* copy = Instantiate(original->GetGameObject(), FromCar(local + Vec3(0, 0.3f, 0)), Quat(1, 0, 0, 0));
  Item* item = copy->GetComponent<Item>();
  CarItemContainer* cargo = StarterCargo();
  for (int i = 0; i < 120 && !cargo->Contains(item); ++i) game.Frames(1);
  // This doesn't stop the helper: an item that missed the bed is still returned, so a caller's
  // null check covers a missing template or Item component, not the landing.
  EXPECT_TRUE(cargo->Contains(item)) << id << " never landed in the bed";
  return item;
}

// The key is down for exactly one frame. The release is only fed in here and is seen by the next
// frame the caller runs, so checks right after this call see the state of the press frame.
void PressF(GameRun& game) {
  game.Key(KeyCode::F, true);
  game.Frames(1);
  game.Key(KeyCode::F, false);
}

// Holds plain values, no object pointers, so a list taken in one GameRun can be compared after
// that run is gone.
struct Stowed {
  std::string id;
  Vec3 local;
};

std::vector<Stowed> InBed() {
  std::vector<Stowed> out;
  for (Item* item : StarterCargo()->Items())
    out.push_back({Item::TemplateName(item->GetGameObject()->Name()), InCar(item->GetTransform()->Position())});
  // The order in the container may differ after loading, so both lists are sorted to be compared
  // index by index. Equal ids would have no fixed order; the save test uses two different ones.
  std::sort(out.begin(), out.end(), [](const Stowed& a, const Stowed& b) { return a.id < b.id; });
  return out;
}

TEST(CargoSession, ItemsInTheBedAreSavedAndLieInItAgainAfterContinue) {
  std::vector<Stowed> before;
  {
    FreshDevice();
    GameRun game;
    game.Load(1);
    game.Frames(120);
    ASSERT_NE(StarterCargo(), nullptr) << "the starting car has a bed";
    ASSERT_NE(DropIntoBed(game, "cannedFood", Vec3(0.4f, 0.22f, -1.7f)), nullptr);
    ASSERT_NE(DropIntoBed(game, "medkit", Vec3(-0.4f, 0.22f, -1.9f)), nullptr);
    // DropIntoBed returns as soon as the container lists the item, which may still be moving;
    // these frames let it come to rest before its place is recorded.
    game.Frames(30);
    before = InBed();
    ASSERT_EQ(before.size(), 2u);
    SaveManager::Instance()->Save();
    // The file must be written before this run ends, as the second run has nothing else to load
    // from.
    DunePluginAndroid::WaitForSaves();
  }
  DunePluginAndroid::ForgetSaveData();  // a new process reads the file
  GameRun game;
  game.Load(0);
  SaveManager::Instance()->LoadCont();
  game.Frames(30);
  const std::vector<Stowed> after = InBed();
  ASSERT_EQ(after.size(), before.size()) << "each saved item is in the bed once";
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].id, before[i].id);
    EXPECT_LT(glm::distance(after[i].local, before[i].local), 0.05f) << after[i].id << " where it lay";
  }
  // Nothing fell out or was copied: these are the only two of their kind at the car.
  int nearCar = 0;
  // Counts items of whatever template within 4 m of the car, so a duplicate lying beside the bed,
  // which InBed would not list, makes this 3.
  for (Item* item : FindObjectsOfType<Item>())
    if (glm::distance(item->GetTransform()->Position(), GameRun::StarterCar()->GetTransform()->Position()) < 4)
      ++nearCar;
  EXPECT_EQ(nearCar, 2);
  EXPECT_EQ(game.ProblemCount(), 0) << game.Problems();
}

TEST(CargoSession, WhatLiesInTheBuiltCarsBedRidesAlongAtSpeed) {
  FreshDevice();
  GameRun game;
  game.Load(1);
  game.Frames(120);
  CarControllerV2* car = game.BuildStarterCar();
  ASSERT_NE(car, nullptr);
  Item* tin = DropIntoBed(game, "cannedFood", Vec3(0.3f, 0.22f, -1.8f));
  ASSERT_NE(tin, nullptr);
  ASSERT_TRUE(game.Console().Execute("seat"));
  ASSERT_TRUE(game.Console().Execute("ignition"));
  game.Frames(10);
  // Taken in the car's frame with the engine already on; each later frame is measured against this
  // one spot, so slow creeping adds up and is caught too.
  const Vec3 landed = InCar(tin->GetTransform()->Position());
  const Vec3 start = car->GetTransform()->Position();
  ASSERT_TRUE(game.Console().Execute("autodrive 80"));
  float fastest = 0;
  for (int i = 0; i < 600; ++i) {
    game.Frames(1);
    fastest = std::max(fastest, glm::length(car->Body()->Velocity()) * 3.6f);
    ASSERT_LT(glm::distance(InCar(tin->GetTransform()->Position()), landed), 0.01f) << "frame " << i;
  }
  EXPECT_GT(fastest, 60) << "km/h";
  EXPECT_GT(car->GetTransform()->Position().x - start.x, 100) << "m down the road";
  EXPECT_TRUE(StarterCargo()->Contains(tin));
  EXPECT_EQ(game.ProblemCount(), 0) << game.Problems();
}

TEST(CargoSession, TheKeyTakesAnItemOutOfTheBedAndItFallsFreeWhereItIsLetGo) {
  FreshDevice();
  GameRun game;
  game.Load(1);
  game.Frames(120);
  Item* medkit = DropIntoBed(game, "medkit", Vec3(0.2f, 0.22f, -1.8f));
  ASSERT_NE(medkit, nullptr);
  // Behind the car, looking into the bed.
  FPSController* player = FPSController::Instance();
  player->GetTransform()->SetPosition(FromCar(Vec3(0, 0.6f, -3.6f)));
  game.Frames(30);
  PlayerBot{game, FPSController::Instance()}.AimAt(medkit->GetTransform()->Position());
  PressF(game);
  ItemHandler* hand = FindObjectsOfType<ItemHandler>().at(0);
  ASSERT_EQ(hand->Current(), medkit) << "taken in hand";
  EXPECT_FALSE(StarterCargo()->Contains(medkit)) << "out of the bed in the frame it was taken";
  EXPECT_EQ(medkit->GetTransform()->Parent(), nullptr);

  // Carried away from the car and let go: it drops to the road.
  player->GetTransform()->SetPosition(FromCar(Vec3(-3.5f, 0.6f, 0)));
  game.Frames(60);
  // The hand is now about 4.1 from the old spot in the bed (3.7 sideways, 1.8 along the car), so 2
  // leaves room for the item's offset from the player.
  EXPECT_GT(glm::distance(InCar(medkit->GetTransform()->Position()), Vec3(0.2f, 0.3f, -1.8f)), 2.0f)
      << "it went with the hand";
  PressF(game);
  game.Frames(120);
  EXPECT_EQ(hand->Current(), nullptr);
  EXPECT_FALSE(medkit->GetBody()->IsKinematic());
  EXPECT_FALSE(StarterCargo()->Contains(medkit));
  EXPECT_LT(medkit->GetTransform()->Position().y, 0.3f) << "on the ground";
  EXPECT_EQ(game.ProblemCount(), 0) << game.Problems();
}

TEST(CargoSession, LootInTheBedStaysWithTheCarWhenThePlayerGoesFarAndComesBack) {
  FreshDevice();
  GameRun game;
  game.Load(1);
  game.Frames(120);
  // A piece of the road's loot, put in the bed: its spawner is released with its segment.
  Item* loot = nullptr;
  // Takes the first spawned object that still exists and has an Item; others leave loot null and
  // the search goes on.
  for (CollectionSpawner* spawner : FindObjectsOfType<CollectionSpawner>())
    for (const auto& ref : spawner->SpawnedObjects())
      if (GameObject* go = ref.Get(); go && !loot) loot = go->GetComponent<Item>();
  ASSERT_NE(loot, nullptr) << "the first segments have loot";
  // Left-over speed would carry the item past the bed after the move.
  loot->GetBody()->SetVelocity(Vec3(0));
  loot->GetTransform()->SetPosition(FromCar(Vec3(0, 0.6f, -1.8f)));
  for (int i = 0; i < 120 && !StarterCargo()->Contains(loot); ++i) game.Frames(1);
  ASSERT_TRUE(StarterCargo()->Contains(loot));
  // The name is copied before the trip, so the check at the end doesn't need the loot pointer to
  // have survived it.
  const std::string id = Item::TemplateName(loot->GetGameObject()->Name());

  FPSController* player = FPSController::Instance();
  const Vec3 home = player->GetTransform()->Position();
  // Twenty steps of 40 m, ten frames each, rather than one jump, so the world is updated along the
  // way; the loop below goes back the same way.
  for (float x = home.x; x < home.x + 800; x += 40) {
    player->GetTransform()->SetPosition(Vec3(x, 1.2f, home.z));
    game.Frames(10);
  }
  for (float x = home.x + 800; x > home.x; x -= 40) {
    player->GetTransform()->SetPosition(Vec3(x, 1.2f, home.z));
    game.Frames(10);
  }
  player->GetTransform()->SetPosition(home);
  game.Frames(60);
  ASSERT_NE(StarterCargo(), nullptr);
  const std::vector<Stowed> bed = InBed();
  // One means neither lost with its segment nor doubled when the road near the car was filled
  // again.
  ASSERT_EQ(bed.size(), 1u) << "the car kept what lay in it";
  EXPECT_EQ(bed[0].id, id);
}

}  // namespace
}  // namespace VehicleTests

// A played session survives a restart: the player takes the pistol, sits in
// the starting car, drives 500 m past the first gas station, sets the hour;
// the scene is dumped and saved, the game starts again from the file with
// Continue, and the restored scene's dump matches, item by item.

#include <cmath>

#include "game/interaction/ItemHandler.h"
#include "game/items/Gun.h"
#include "game/persistence/PoseText.h"
#include "game/platform/DunePluginAndroid.h"
#include "game/session/SaveManager.h"
#include "tests/e2e/GameRun.h"
#include "tests/e2e/PlayerBot.h"
#include "tests/session/SessionDump.h"

namespace SessionTests {

using namespace E2E;

namespace {

void ClearDataFolder() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(Paths::DataFolder(), ec))
    std::filesystem::remove_all(entry.path(), ec);
  DunePluginAndroid::ForgetSaveData();
}

std::string Describe(const SceneDump::Loose& item) {
  return item.id + (item.uniqueId.empty() ? "" : " (" + item.uniqueId + ")") + " at " + YG::VecText(item.position);
}

}  // namespace

TEST(RoundTrip, APlayedSessionComesBackCarByCarItemByItemAfterARestart) {
  ClearDataFolder();
  SceneDump before;
  {
    GameRun game;
    game.Load(0);
    SaveManager::Instance()->LoadNewGame();
    game.Frames(60);
    FPSController* player = FPSController::Instance();
    ASSERT_NE(player, nullptr);
    const float startX = player->GetTransform()->Position().x;

    // Take the pistol lying ahead with F.
    Item* pistol = nullptr;
    for (Gun* gun : FindObjectsOfType<Gun>())
      if (gun->GetItem() && gun->GetItem()->ID == "pistol") pistol = gun->GetItem();
    ASSERT_NE(pistol, nullptr);
    PlayerBot{game, FPSController::Instance()}.AimAt(pistol->GetTransform()->Position());
    game.Key(KeyCode::F, true);
    game.Frames(1);
    game.Key(KeyCode::F, false);
    game.Frames(10);
    auto handlers = FindObjectsOfType<ItemHandler>();
    ASSERT_FALSE(handlers.empty());
    ASSERT_EQ(handlers[0]->Current(), pistol) << "the pistol is in the hand";

    // The starting car is built from its loose parts and fuelled, then into
    // it and down the road past the gas station at 500 m.
    ASSERT_TRUE(game.Console().Execute("assemble"));
    ASSERT_TRUE(game.Console().Execute("refuel"));
    game.Frames(5);
    ASSERT_TRUE(game.Console().Execute("seat"));
    game.Frames(30);
    ASSERT_TRUE(game.Console().Execute("ignition"));
    ASSERT_TRUE(game.Console().Execute("autodrive 102"));
    bool passedStation = false;
    for (int i = 0; i < 60 * 60 && player->GetTransform()->Position().x - startX < 520; ++i) {
      game.Frames(1);
      if (SegmentSpawner* spawner = SegmentSpawner::Instance())
        for (const auto& s : spawner->Segments())
          if (s && s->ID == "gas_station") passedStation = true;
    }
    ASSERT_GE(player->GetTransform()->Position().x - startX, 500) << "the car drove 500 m";
    EXPECT_TRUE(passedStation);
    ASSERT_TRUE(game.Console().Execute("autodrive off"));
    // What the app's console command `time 21.25` does.
    Runtime::Get().Service<Sky>().TransitionTo(21.25f, 0);
    game.Frames(2);
    ASSERT_FALSE(PlayerInput::Instance()->CurrentCar() == nullptr);

    before = DumpScene();
    SaveManager::Instance()->Save();
    DunePluginAndroid::WaitForSaves();
  }

  DunePluginAndroid::ForgetSaveData();  // a new process: the file is all there is
  GameRun game;
  game.Load(0);
  SaveManager::Instance()->LoadCont();
  game.Frames(1);
  const SceneDump after = DumpScene();
  EXPECT_EQ(game.ProblemCount(), 0) << game.Problems();

  // Cars: every one back with its pose and fuel (a parked record may come back live).
  EXPECT_EQ(after.cars.size(), before.cars.size());
  for (const auto& [id, car] : before.cars) {
    SCOPED_TRACE(id);
    auto it = after.cars.find(id);
    ASSERT_NE(it, after.cars.end()) << "car missing";
    EXPECT_EQ(it->second.templateId, car.templateId);
    EXPECT_LT(glm::distance(it->second.position, car.position), 0.05f);
    EXPECT_GT(std::abs(glm::dot(it->second.rotation, car.rotation)), 0.9999f);
    EXPECT_NEAR(it->second.fuel, car.fuel, 1e-4f);
  }

  // The player: in the same seat, same pose and look, vitals less at most a frame of need.
  EXPECT_EQ(after.seatedIn, before.seatedIn);
  EXPECT_FALSE(after.seatedIn.empty());
  EXPECT_LT(glm::distance(after.playerPosition, before.playerPosition), 0.05f);
  EXPECT_NEAR(after.yaw, before.yaw, 0.01f);
  EXPECT_NEAR(after.pitch, before.pitch, 0.01f);
  EXPECT_NEAR(after.health, before.health, 0.1f);
  EXPECT_NEAR(after.food, before.food, 0.1f);
  EXPECT_NEAR(after.stamina, before.stamina, 0.5f);

  // Items: each saved one back once, at its place (copies made from their
  // templates, the scene's own ones moved), and no segment made fresh loot.
  std::vector<bool> used(after.items.size(), false);
  for (const SceneDump::Loose& item : before.items) {
    size_t best = after.items.size();
    for (size_t i = 0; i < after.items.size(); ++i)
      if (!used[i] && after.items[i].id == item.id && after.items[i].uniqueId == item.uniqueId &&
          glm::distance(after.items[i].position, item.position) < 0.05f)
        best = i;
    if (best == after.items.size()) ADD_FAILURE() << "not restored: " << Describe(item);
    else used[best] = true;
  }
  for (size_t i = 0; i < after.items.size(); ++i)
    if (!used[i]) ADD_FAILURE() << "not in the saved session: " << Describe(after.items[i]);
  EXPECT_GT(before.items.size(), 4u) << "the drive passed loot";
  std::printf("restored: %zu cars, %zu items, %zu segments, player at %s in %s\n", after.cars.size(),
              after.items.size(), after.segments.size(), YG::VecText(after.playerPosition).c_str(),
              after.seatedIn.c_str());

  // Segments at their cells, and the hour.
  EXPECT_EQ(after.segments, before.segments);
  EXPECT_FLOAT_EQ(after.hour, before.hour);
  EXPECT_FLOAT_EQ(after.hour, 21.25f);
}

}  // namespace SessionTests

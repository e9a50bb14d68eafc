// Scene loads in the orders a session produces them (game, menu, game again,
// game twice in a row): after each, the player walks, sits in the starting car,
// drives it and gets out by the keys, and every manager answers the component
// that is alive now.

#include <string>
#include <vector>

#include "engine/physics/Rigidbody.h"
#include "game/input/DesktopInput.h"
#include "game/input/InputManager.h"
#include "game/input/PlayerInput.h"
#include "game/platform/PlatformIntegration.h"
#include "game/player/FPSController.h"
#include "game/vehicle/CarInteractable.h"
#include "game/vehicle/CarStartInteraction.h"
#include "game/world/SegmentSpawner.h"
#include "tests/e2e/GameRun.h"

namespace E2E {
namespace {

float Flat(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// The one live T of the loaded scenes, and Instance() answers it.
template <class T>
T* TheOneLive(Scene* expectedScene) {
  auto all = FindObjectsOfType<T>({.includeInactive = true});
  const std::string name = T::StaticType().Name();
  EXPECT_EQ(all.size(), 1u) << name;
  T* instance = T::Instance();
  EXPECT_TRUE(Alive(instance)) << name;
  if (all.empty() || !Alive(instance)) return nullptr;
  EXPECT_EQ(instance, all.front()) << name;
  EXPECT_EQ(instance->GetGameObject()->GetScene(), expectedScene) << name;
  return instance;
}

// One visit of the game scene: the managers, a walk, a drive, and out again.
void PlayTheGameScene(GameRun& game, const std::string& when) {
  SCOPED_TRACE(when);
  SceneManager& scenes = game.runtime.Scenes();
  ASSERT_EQ(scenes.ActiveScene()->BuildIndex(), 1);
  game.Frames(60);  // the row streams in, the bodies settle

  Scene* active = scenes.ActiveScene();
  Scene* kept = scenes.KeptScene();
  auto* router = TheOneLive<PlayerInput>(active);
  auto* manager = TheOneLive<InputManager>(active);
  auto* player = TheOneLive<FPSController>(active);
  TheOneLive<PlatformIntegration>(active);
  TheOneLive<SegmentSpawner>(active);
  ASSERT_TRUE(router && manager && player);
  EXPECT_EQ(router->Player(), player);
  auto sources = FindObjectsOfType<DesktopInput>({.includeInactive = true});
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_EQ(sources[0]->GetGameObject()->GetScene(), active);
  EXPECT_EQ(manager->InputHandler(), static_cast<IInputHandler*>(sources[0]));
  ASSERT_NE(CarManager::Instance(), nullptr);
  EXPECT_EQ(CarManager::Instance()->GetGameObject()->GetScene(), kept);
  EXPECT_EQ(FindObjectsOfType<CarManager>({.includeInactive = true}).size(), 1u);
  for (CarControllerV2* car : CarManager::Instance()->Controllers())
    EXPECT_EQ(car->GetGameObject()->GetScene(), active) << car->UniqueId() << " of an earlier scene";

  // W held for a second walks him a few metres.
  ASSERT_TRUE(player->IsGrounded());
  const Vec3 from = player->GetTransform()->Position();
  game.Key(KeyCode::W, true);
  game.Frames(60);
  game.Key(KeyCode::W, false);
  game.Frames(10);
  const float walked = Flat(player->GetTransform()->Position(), from);
  EXPECT_GT(walked, 3.0f);
  EXPECT_LT(walked, 8.0f);

  // Into the starting car, built from its parts, engine on, a few seconds of throttle.
  CarControllerV2* car = game.BuildStarterCar();
  ASSERT_NE(car, nullptr);
  auto* seat = car->GetGameObject()->GetComponentInChildren<CarInteractable>();
  auto* key = car->GetGameObject()->GetComponentInChildren<CarStartInteraction>();
  ASSERT_TRUE(seat && key);
  const int entered = game.log.Count(LogLevel::Info, "[PlayerInput] Entered car starter_car");
  const int started = game.log.Count(LogLevel::Info, "[CarConditionsV2] Engine started starter_car");
  const int left = game.log.Count(LogLevel::Info, "[PlayerInput] Left car starter_car");
  seat->OnClick();
  ASSERT_EQ(router->CurrentCar(), car);
  key->OnClick();
  ASSERT_TRUE(car->Conditions()->IsStarted());
  const Vec3 carFrom = car->GetTransform()->Position();
  game.Key(KeyCode::W, true);
  game.Frames(150);
  game.Key(KeyCode::W, false);
  EXPECT_GT(Flat(car->GetTransform()->Position(), carFrom), 10.0f);
  EXPECT_LT(Flat(player->GetTransform()->Position(), car->GetTransform()->Position()), 2.0f);

  // E leaves the car.
  game.Key(KeyCode::E, true);
  game.Frames(1);
  game.Key(KeyCode::E, false);
  game.Frames(10);
  EXPECT_EQ(router->CurrentCar(), nullptr);
  EXPECT_FALSE(player->IsInCar);
  EXPECT_EQ(game.log.Count(LogLevel::Info, "[PlayerInput] Entered car starter_car"), entered + 1);
  EXPECT_EQ(game.log.Count(LogLevel::Info, "[CarConditionsV2] Engine started starter_car"), started + 1);
  EXPECT_EQ(game.log.Count(LogLevel::Info, "[PlayerInput] Left car starter_car"), left + 1);
}

// Build indices loaded in turn; each game scene visit is played through.
struct LoadOrder {
  const char* name;
  std::vector<int> scenes;
};
void PrintTo(const LoadOrder& order, std::ostream* os) { *os << order.name; }

class SceneReload : public ::testing::TestWithParam<LoadOrder> {};

TEST_P(SceneReload, EveryGameSceneWalksAndDrivesOnTheLiveManagers) {
  GameRun game;
  ASSERT_TRUE(game.started);
  int visit = 0;
  for (int index : GetParam().scenes) {
    game.Load(index);
    if (index == 1) {
      PlayTheGameScene(game, fmt::format("game scene, visit {}", ++visit));
      if (HasFatalFailure()) return;
      continue;
    }
    game.Frames(30);  // the menu runs with nothing left over from the game
    EXPECT_EQ(FindObjectsOfType<PlayerInput>({.includeInactive = true}).size(), 0u);
    EXPECT_EQ(FindObjectsOfType<InputManager>({.includeInactive = true}).size(), 0u);
    EXPECT_EQ(FindObjectsOfType<FPSController>({.includeInactive = true}).size(), 0u);
  }
  // Leaving a car logs the router's caught "no seat" error by design; nothing else may fail.
  EXPECT_EQ(game.log.CountLevel(LogLevel::Error),
            game.log.Count(LogLevel::Error, "[PlayerInput] Error in SetSeat: no seat was given"))
      << game.Problems();
}

INSTANTIATE_TEST_SUITE_P(Orders, SceneReload,
                         ::testing::Values(LoadOrder{"GameMenuGameGame", {1, 0, 1, 1}}, LoadOrder{"GameTwice", {1, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace E2E

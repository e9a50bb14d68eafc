// Both scenes of the build list load from their files without a content error,
// and the game scene is put together so that the starting car and a
// motorcycle drive.

#include <set>

#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/input/PlayerInput.h"
#include "game/vehicle/CarInteractable.h"
#include "game/vehicle/CarStartInteraction.h"
#include "game/player/FPSController.h"
#include "game/world/SegmentSpawner.h"
#include "tests/e2e/GameRun.h"

namespace E2E {
namespace {

TEST(SceneContent, MenuAndGameSceneLoadCleanAndTheGameSceneIsComplete) {
  GameRun game;
  ASSERT_TRUE(game.started);
  ASSERT_TRUE(game.runtime.Scenes().HasScene(0));
  ASSERT_TRUE(game.runtime.Scenes().HasScene(1));

  game.Load(0);
  game.Frames(10);
  EXPECT_EQ(game.runtime.Scenes().ActiveScene()->Name(), "MainMenu");
  EXPECT_NE(Camera::Main(), nullptr);

  game.Load(1);
  game.Frames(10);  // streaming fills the row, one cell per frame
  EXPECT_EQ(game.runtime.Scenes().ActiveScene()->Name(), "Game");
  EXPECT_EQ(game.ProblemCount(), 0) << game.Problems();

  SegmentSpawner* spawner = SegmentSpawner::Instance();
  ASSERT_NE(spawner, nullptr);
  EXPECT_TRUE(spawner->Loaded());
  EXPECT_EQ(spawner->Segments().size(), 5u);
  ASSERT_NE(FPSController::Instance(), nullptr);
  EXPECT_NE(FPSController::Instance()->Camera(), nullptr);
  EXPECT_EQ(Camera::Main(), FPSController::Instance()->Camera());

  CarControllerV2* car = GameRun::StarterCar();
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->WheelCountPlaced(), 4);
  EXPECT_EQ(car->AllWheels().size(), 4u);
  EXPECT_TRUE(car->Conditions()->CanStart());
  EXPECT_EQ(car->TemplateId, "car");
  // Segment ids are saved and looked up on restore: unique across defaults and groups, and every template can be picked.
  std::set<std::string> ids;
  auto checkTemplate = [&](Segment* t) {
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->ID.empty());
    EXPECT_TRUE(ids.insert(t->ID).second) << t->ID << " twice";
    EXPECT_GT(t->SpawnChance, 0) << t->ID;
  };
  for (auto& t : spawner->_segments) checkTemplate(t.Get());
  for (auto& g : spawner->_segmentGroups) {
    EXPECT_GT(g.SpawnChance, 0) << g.Name;
    for (auto& t : g.Segments) checkTemplate(t.Get());
  }
  EXPECT_GE(spawner->_segments.size(), 3u);
  EXPECT_EQ(spawner->_segmentGroups.size(), 2u);
  // Both car templates are registered for restores.
  EXPECT_NE(CarManager::Instance()->GetTemplateById("car"), nullptr);
  EXPECT_NE(CarManager::Instance()->GetTemplateById("bike"), nullptr);
}

TEST(SceneContent, TheStartingCarSettlesOnTheRoadAndDrivesUnderThrottle) {
  GameRun game;
  game.Load(1);
  game.Frames(90);
  CarControllerV2* car = GameRun::StarterCar();
  ASSERT_NE(car, nullptr);
  Rigidbody* body = car->Body();
  ASSERT_NE(body, nullptr);
  // Parked: resting on its wheels, upright, not rolling away.
  EXPECT_LT(glm::length(body->Velocity()), 0.1f);
  EXPECT_GT(glm::dot(car->GetTransform()->Up(), Vec3(0, 1, 0)), 0.99f);
  for (auto& wheel : car->AllWheels()) EXPECT_TRUE(wheel->IsGrounded());
  const Vec3 start = car->GetTransform()->Position();

  ASSERT_TRUE(game.Console().Execute("seat"));
  ASSERT_NE(PlayerInput::Instance()->CurrentSeat(), nullptr);
  EXPECT_EQ(PlayerInput::Instance()->CurrentSeat()->Car(), car);
  ASSERT_TRUE(game.Console().Execute("ignition"));
  EXPECT_TRUE(car->Conditions()->IsStarted());

  game.Key(KeyCode::W, true);
  game.Frames(180);
  game.Key(KeyCode::W, false);
  const Vec3 end = car->GetTransform()->Position();
  EXPECT_GT(end.x - start.x, 15.0f);  // off down the road (+X) ...
  EXPECT_NEAR(end.z, start.z, 1.0f);  // ... in its lane
  EXPECT_GT(car->GetSpeedKmH(), 40.0f);
  EXPECT_GT(glm::dot(car->GetTransform()->Up(), Vec3(0, 1, 0)), 0.98f);
  EXPECT_EQ(game.log.CountLevel(LogLevel::Error), 0) << game.Problems();
}

TEST(SceneContent, AMotorcycleFromItsTemplateStandsAndRides) {
  GameRun game;
  game.Load(1);
  game.Frames(10);
  GameObject* templ = CarManager::Instance()->GetTemplateById("bike");
  ASSERT_NE(templ, nullptr);
  // On the far lane, clear of the parked car.
  GameObject* go = Instantiate(templ, Vec3(-10, 0.7f, 2.0f), Math::Euler(0, 90, 0));
  auto* bike = go->GetComponent<CarControllerV2>();
  ASSERT_NE(bike, nullptr);
  EXPECT_EQ(bike->WheelCountPlaced(), 4);  // twin colliders per axle make both sides complete
  game.Frames(90);
  EXPECT_GT(glm::dot(bike->GetTransform()->Up(), Vec3(0, 1, 0)), 0.97f);
  EXPECT_LT(glm::length(bike->Body()->Velocity()), 0.1f);

  auto* seat = go->GetComponentInChildren<CarInteractable>();
  ASSERT_NE(seat, nullptr);
  seat->OnClick();
  ASSERT_EQ(PlayerInput::Instance()->CurrentSeat(), seat);
  auto* key = go->GetComponentInChildren<CarStartInteraction>();
  ASSERT_NE(key, nullptr);
  key->OnClick();
  ASSERT_TRUE(bike->Conditions()->IsStarted());
  const Vec3 start = bike->GetTransform()->Position();
  game.Key(KeyCode::W, true);
  game.Frames(180);
  const Vec3 end = bike->GetTransform()->Position();
  EXPECT_GT(end.x - start.x, 8.0f);
  EXPECT_NEAR(end.z, start.z, 1.0f);
  EXPECT_GT(glm::dot(bike->GetTransform()->Up(), Vec3(0, 1, 0)), 0.95f);
}

}  // namespace
}  // namespace E2E

// The real game scene, headless, with keys and mouse only: walk round the
// starting car to its driver's door, aim at the seat, read the prompt, press F
// and sit; set the parking brake, start the engine, release the brake, and
// drive 100 m. No console line is used.

#include <functional>
#include <memory>

#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "game/input/PlayerInput.h"
#include "game/interaction/InteractionInfoManager.h"
#include "game/interaction/InteractionManager.h"
#include "game/player/FPSController.h"
#include "game/vehicle/CarInteractable.h"
#include "tests/e2e/PlayerBot.h"

namespace E2E {
namespace {

class SeatAndDriveRun : public ::testing::Test {
 protected:
  void SetUp() override {
    game.Load(1);
    player = FPSController::Instance();
    game.Frames(60);               // the row streams in, the bodies settle
    car = game.BuildStarterCar();  // built from its loose parts; building by hand is the e2e run's
    manager = InteractionManager::Instance();
    prompt = InteractionInfoManager::Instance();
    ASSERT_TRUE(player && car && manager && prompt && prompt->Widget() && prompt->Widget()->Label());
    bot = std::make_unique<PlayerBot>(PlayerBot{game, player});
  }

  // The view turns and the player walks by mouse and keys alone (tests/e2e/PlayerBot.h).
  void AimAt(const std::function<Vec3()>& point) { bot->AimAt(point); }
  void AimAt(const Vec3& point) { bot->AimAt(point); }
  void AimAtTrigger(const char* path) {
    AimAt([this, path] { return TriggerOf(path); });
  }
  // Walks to a point beside the car, given in the car's own space.
  void WalkTo(const Vec3& local) {
    bot->WalkTo([this, local] { return car->GetTransform()->TransformPoint(local); });
    game.Frames(10);
  }
  void PressF() { bot->PressF(); }
  Vec3 PartOfCar(const char* path) const {
    Transform* t = car->GetTransform()->Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t ? t->Position() : Vec3(0);
  }
  // The middle of a part's trigger box as it is drawn (the lever's sits above its own middle).
  Vec3 TriggerOf(const char* path) const {
    Transform* t = car->GetTransform()->Find(path);
    BoxCollider* box = t ? t->GetGameObject()->GetComponent<BoxCollider>() : nullptr;
    EXPECT_NE(box, nullptr) << path;
    return box ? t->TransformPoint(box->Center()) : Vec3(0);
  }
  std::string Prompt() const { return prompt->Widget()->Label()->GetText(); }

  GameRun game;
  std::unique_ptr<PlayerBot> bot;
  FPSController* player = nullptr;
  CarControllerV2* car = nullptr;
  InteractionManager* manager = nullptr;
  InteractionInfoManager* prompt = nullptr;
};

TEST_F(SeatAndDriveRun, SitStartReleaseTheBrakeAndDriveByLookingAndPressingF) {
  // Round the back of the car to the driver's door (the car's left, -x in its own space).
  WalkTo(Vec3(3.0f, 0, -4.2f));
  WalkTo(Vec3(-1.9f, 0, -4.2f));
  WalkTo(Vec3(-1.9f, 0, -0.3f));
  ASSERT_FALSE(player->IsInCar);

  AimAt(TriggerOf("Interior/DriverSeat/SeatTrigger"));
  ASSERT_TRUE(manager->IsFoundAny());
  EXPECT_EQ(Prompt(), "<br>Interact<br>Get in");
  EXPECT_TRUE(prompt->ProcessedActiveState());
  EXPECT_GT(prompt->Widget()->Canvas()->Alpha(), 0.5f);
  // The prompt glides to the driver's door.
  EXPECT_EQ(prompt->TargetPosition(), PartOfCar("Interior/DriverSeat/target"));
  game.Frames(40);
  EXPECT_LT(glm::distance(prompt->Widget()->GetTransform()->Position(), PartOfCar("Interior/DriverSeat/target")),
            0.02f);

  PressF();
  ASSERT_TRUE(player->IsInCar);
  ASSERT_EQ(PlayerInput::Instance()->CurrentSeat()->Car(), car);
  EXPECT_TRUE(game.log.Contains("[PlayerInput] Entered car starter_car"));
  EXPECT_EQ(prompt->Widget()->GetTransform()->Parent(), car->GetTransform()) << "the prompt rides with the car";

  // The parking brake holds the car while the engine starts.
  AimAt(TriggerOf("Interior/ParkingBrake"));
  EXPECT_EQ(Prompt(), "<br>Interact<br>Parking brake");
  PressF();
  ASSERT_TRUE(car->Conditions()->IsBrake());

  AimAt(TriggerOf("Interior/Ignition"));
  EXPECT_EQ(Prompt(), "<br>Interact<br>Start the engine");
  ASSERT_FALSE(car->Conditions()->IsStarted());
  PressF();
  ASSERT_TRUE(car->Conditions()->IsStarted());
  EXPECT_TRUE(game.log.Contains("[CarConditionsV2] Engine started starter_car"));

  AimAt(TriggerOf("Interior/ParkingBrake"));
  EXPECT_EQ(Prompt(), "<br>Interact<br>Parking brake");
  PressF();
  ASSERT_FALSE(car->Conditions()->IsBrake()) << "released";

  // Eyes on the road, full throttle until 100 m are behind.
  AimAt(car->GetTransform()->TransformPoint(Vec3(0, 0.5f, 30)));
  const Vec3 start = car->GetTransform()->Position();
  game.Key(KeyCode::W, true);
  int frames = 0;
  while (glm::distance(car->GetTransform()->Position(), start) < 100 && frames < 60 * 30) {
    game.Frames(1);
    ++frames;
  }
  game.Key(KeyCode::W, false);
  EXPECT_GE(glm::distance(car->GetTransform()->Position(), start), 100.0f) << "the car did not get going";
  EXPECT_LT(frames, 60 * 20);
  // Glancing at the ignition while rolling: the prompt sits on it, not metres behind.
  AimAtTrigger("Interior/Ignition");
  game.Frames(90);  // the prompt glides over from where it was last shown
  EXPECT_EQ(Prompt(), "<br>Interact<br>Start the engine");
  EXPECT_LT(glm::distance(prompt->Widget()->GetTransform()->Position(), PartOfCar("Interior/Ignition")), 0.05f);
  EXPECT_TRUE(player->IsInCar);
  EXPECT_EQ(game.ProblemCount(), 0) << game.Problems();
}

}  // namespace
}  // namespace E2E

// The starting car of the game scene, as the content files build it: which
// wheels take part, what throttle does with the engine off, reverse while
// rolling, and leaving the car.
#include <gtest/gtest.h>

#include "game/input/PlayerInput.h"
#include "game/vehicle/CarConditionsV2.h"
#include "tests/e2e/GameRun.h"

namespace E2E {
namespace {

struct StarterRig : GameRun {
  CarControllerV2* car = nullptr;
  StarterRig() {
    Load(1);
    Frames(90);  // the road streams in and the car settles
    car = StarterCar();
  }
  // Sits in the car and, unless asked not to, turns the ignition.
  void TakeTheWheel(bool start = true) {
    ASSERT_NE(car, nullptr);
    ASSERT_TRUE(Console().Execute("seat"));
    if (start) {
      ASSERT_TRUE(Console().Execute("ignition"));
    }
  }
  float ForwardSpeed() const {
    return glm::dot(car->Body()->Velocity(), car->GetTransform()->Forward());
  }
  void Drive(float throttle, int frames) {
    Key(KeyCode::W, throttle > 0);
    Key(KeyCode::S, throttle < 0);
    Frames(frames);
  }
  std::vector<WheelCollider*> Side(int index) const {  // 0 left, 1 right
    std::vector<WheelCollider*> out;
    for (auto* list : {&car->Wheels().FrontWheels, &car->Wheels().RearWheels})
      if (static_cast<int>(list->size()) > index) out.push_back((*list)[static_cast<size_t>(index)].Get());
    return out;
  }
};

}  // namespace

TEST(StartingCar, ACompleteCarDrivesAndReverseWhileRollingBrakesFirst) {
  StarterRig rig;
  ASSERT_NO_FATAL_FAILURE(rig.TakeTheWheel());
  rig.Drive(1, 120);
  const float cruising = rig.ForwardSpeed();
  EXPECT_GT(cruising, 5.0f);
  for (auto& w : rig.car->AllWheels()) EXPECT_TRUE(w->Enabled());

  // The keyboard axis passes through zero within a few frames; then the brake bites.
  rig.Drive(-1, 10);
  EXPECT_TRUE(rig.car->InputBrake()) << "reverse while rolling forward brakes";
  const float braking = rig.ForwardSpeed();
  rig.Drive(-1, 20);
  EXPECT_LT(rig.ForwardSpeed(), braking - 1.0f) << "slowing down, not reversing yet";
  EXPECT_GT(rig.ForwardSpeed(), 0.0f);
  rig.Drive(-1, 240);
  EXPECT_LT(rig.ForwardSpeed(), -0.1f) << "once stopped, it reverses";
  EXPECT_EQ(rig.log.CountLevel(LogLevel::Error), 0) << rig.Problems();
}

TEST(StartingCar, AnIncompleteSideStaysDisabled) {
  StarterRig rig;
  ASSERT_NE(rig.car, nullptr);
  rig.car->Conditions()->ResetCondition(CarCondition::WheelFrontRight);
  rig.car->ValidateCar();
  for (WheelCollider* w : rig.Side(1)) EXPECT_FALSE(w->Enabled()) << w->GetGameObject()->Name();
  for (WheelCollider* w : rig.Side(0)) EXPECT_TRUE(w->Enabled()) << w->GetGameObject()->Name();
  ASSERT_NO_FATAL_FAILURE(rig.TakeTheWheel());
  rig.Drive(1, 60);
  for (WheelCollider* w : rig.Side(1)) EXPECT_EQ(w->MotorTorque(), 0.0f);
}

TEST(StartingCar, ThrottleWithTheEngineOffDemandsPowerButMovesNothing) {
  StarterRig rig;
  ASSERT_NO_FATAL_FAILURE(rig.TakeTheWheel(/*start=*/false));
  ASSERT_FALSE(rig.car->Conditions()->IsStarted());
  const Vec3 start = rig.car->GetTransform()->Position();
  rig.Drive(1, 120);
  EXPECT_GT(rig.car->CurrentEnginePower(), 0.0f);
  for (auto& w : rig.car->AllWheels()) EXPECT_EQ(w->MotorTorque(), 0.0f);
  // Released brakes let it settle a little under the driver, but nothing pushes it.
  EXPECT_LT(glm::distance(rig.car->GetTransform()->Position(), start), 0.3f);
  EXPECT_LT(glm::length(rig.car->Body()->Velocity()), 0.2f);
}

TEST(StartingCar, LeavingTheCarBrakesIt) {
  StarterRig rig;
  ASSERT_NO_FATAL_FAILURE(rig.TakeTheWheel());
  rig.Drive(1, 120);
  ASSERT_GT(rig.car->GetSpeedKmH(), 15.0f);
  ASSERT_TRUE(rig.Console().Execute("unseat"));
  rig.Drive(1, 1);  // the throttle stays down, but nobody is driving
  EXPECT_EQ(rig.car->MoveInput(), Vec2(0, 0));
  for (auto& w : rig.car->AllWheels()) EXPECT_EQ(w->MotorTorque(), 0.0f);
  float brakeTorque = 0;
  for (auto& w : rig.car->AllWheels()) brakeTorque += w->BrakeTorque();
  EXPECT_GT(brakeTorque, 0.0f) << "nobody drives: the service brake holds";
  rig.Drive(0, 300);
  EXPECT_LT(rig.car->GetSpeedKmH(), 1.0f);
}

}  // namespace E2E

// The starting car of the game scene, built from its loose parts: which
// wheels take part, what throttle does with the engine off, reverse from rest
// and while rolling, the parking brake on a slope, and leaving the car.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/BoxCollider.h"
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
    car = BuildStarterCar();
  }
  // Sits in the car and, unless asked not to, turns the ignition.
  void TakeTheWheel(bool start = true) {
    ASSERT_NE(car, nullptr);
    ASSERT_TRUE(Console().Execute("seat"));
    if (start) {
      ASSERT_TRUE(Console().Execute("ignition"));
    }
  }
  float ForwardSpeed() const { return glm::dot(car->Body()->Velocity(), car->GetTransform()->Forward()); }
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

TEST(StartingCar, ReverseFromRestBacksUpAtReverseGearSpeedAndThrottleBrakesItFirst) {
  StarterRig rig;
  ASSERT_NO_FATAL_FAILURE(rig.TakeTheWheel());
  rig.Frames(60);
  ASSERT_LT(std::abs(rig.ForwardSpeed()), 0.01f);
  // The service brake works the front wheels, the first of which stands at exactly 0 rpm.
  int braked = 0;
  for (int i = 0; i < 120; ++i) {
    rig.Drive(-1, 1);
    braked += rig.car->InputBrake() ? 1 : 0;
  }
  EXPECT_EQ(braked, 0) << "reverse from rest is not the brake";
  EXPECT_LT(rig.ForwardSpeed() * 3.6f, -8.0f) << "backing up after 2 s";
  rig.Drive(-1, 600);
  const float limit = FloatField(rig.car, "_maxReverseSpeedKmh");
  ASSERT_GT(limit, 10.0f);
  EXPECT_NEAR(rig.ForwardSpeed() * 3.6f, -limit, 3.0f) << "reverse gear's speed, held";

  // Throttle while rolling backwards brakes first, then drives forward.
  rig.Drive(1, 10);
  EXPECT_TRUE(rig.car->InputBrake());
  EXPECT_LT(rig.ForwardSpeed(), 0.0f);
  rig.Drive(1, 240);
  EXPECT_GT(rig.ForwardSpeed(), 1.0f);
  EXPECT_FALSE(rig.car->InputBrake());
  EXPECT_EQ(rig.log.CountLevel(LogLevel::Error), 0) << rig.Problems();
}

TEST(StartingCar, ThrottleWithTheEngineOffDemandsPowerButMovesNothing) {
  StarterRig rig;
  ASSERT_NO_FATAL_FAILURE(rig.TakeTheWheel(/*start=*/false));
  ASSERT_FALSE(rig.car->Conditions()->IsStarted());
  rig.Drive(1, 120);  // the brakes let go under the driver and the car settles
  const Vec3 start = rig.car->GetTransform()->Position();
  rig.Drive(1, 600);
  EXPECT_FLOAT_EQ(rig.car->CurrentEnginePower(), rig.car->MainSettings().BaseTorque);
  EXPECT_FLOAT_EQ(rig.car->GetRelativeEngineValue(), 1.0f);
  for (auto& w : rig.car->AllWheels()) EXPECT_EQ(w->MotorTorque(), 0.0f);
  // Free wheels, no torque: it stands, without creeping, for 10 s.
  EXPECT_LT(glm::distance(rig.car->GetTransform()->Position(), start), 0.01f);

  ASSERT_TRUE(rig.Console().Execute("ignition"));
  rig.Drive(1, 1);
  for (auto& w : rig.car->AllWheels()) EXPECT_FLOAT_EQ(w->MotorTorque(), rig.car->MainSettings().BaseTorque);
}

TEST(StartingCar, OnAFivePercentSlopeTheParkingBrakeHoldsIt) {
  StarterRig rig;
  ASSERT_NO_FATAL_FAILURE(rig.TakeTheWheel(/*start=*/false));  // seated: only the parking brake holds
  // A ramp high above the road, nose downhill.
  const Quat tilt = Math::Euler(std::atan(0.05f) * Math::kRad2Deg, 0, 0);
  const Vec3 top(0, 100, 0);
  GameObject* ramp = GameObject::Create("Ramp");
  ramp->GetTransform()->SetPositionAndRotation(top + tilt * Vec3(0, -0.5f, 0), tilt);
  ramp->AddComponent<BoxCollider>()->SetSize(Vec3(40, 1, 40));
  rig.car->Conditions()->SetIsBrake(true);
  rig.car->GetTransform()->SetPositionAndRotation(top + tilt * Vec3(0, 0.8f, 0), tilt);
  rig.car->Body()->SetVelocity(Vec3(0));
  rig.Frames(120);
  for (auto& w : rig.car->AllWheels()) EXPECT_TRUE(w->IsGrounded()) << w->GetGameObject()->Name();
  const Vec3 parked = rig.car->GetTransform()->Position();
  rig.Frames(600);
  EXPECT_LT(glm::distance(rig.car->GetTransform()->Position(), parked), 0.01f) << "held for 10 s";

  rig.car->Conditions()->SetIsBrake(false);  // let go: it rolls away downhill
  rig.Frames(300);
  EXPECT_GT(glm::dot(rig.car->GetTransform()->Position() - parked, rig.car->GetTransform()->Forward()), 1.0f);
}

TEST(StartingCar, LeavingTheCarLetsGoOfTheThrottleAndBrakesIt) {
  StarterRig rig;
  ASSERT_NO_FATAL_FAILURE(rig.TakeTheWheel());
  rig.Key(KeyCode::D, true);
  rig.Drive(1, 120);
  ASSERT_GT(rig.car->GetSpeedKmH(), 15.0f);
  ASSERT_NE(rig.car->CurrentSteerAngle(), 0.0f);
  ASSERT_TRUE(rig.Console().Execute("unseat"));
  rig.Drive(1, 1);  // throttle and steering stay down, but nobody is driving
  EXPECT_EQ(rig.car->MoveInput(), Vec2(0, 0));
  for (auto& w : rig.car->AllWheels()) EXPECT_EQ(w->MotorTorque(), 0.0f);
  // The service brake works the front wheels; the rear ones carry the parking brake, which is off.
  EXPECT_TRUE(rig.car->CurrentIsBrake());
  for (auto& w : rig.car->Wheels().FrontWheels) EXPECT_FLOAT_EQ(w->BrakeTorque(), rig.car->MainSettings().BrakeTorque);
  for (auto& w : rig.car->Wheels().RearWheels) EXPECT_EQ(w->BrakeTorque(), 0.0f);
  for (auto& w : rig.car->Wheels().FrontWheels) EXPECT_EQ(w->SteerAngle(), 0.0f);
  rig.Key(KeyCode::D, false);
  rig.Drive(0, 300);
  EXPECT_LT(rig.car->GetSpeedKmH(), 1.0f);
}

}  // namespace E2E

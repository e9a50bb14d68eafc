// A car built in code driving on flat static ground: the controller's torque,
// brakes and wheel participation through the real wheel simulation.

#include "game/input/PlayerInput.h"
#include "game/player/FPSController.h"
#include "tests/vehicle/VehicleFixture.h"

namespace VehicleTests {
namespace {

const std::vector<CarCondition> kDrivable = {CarCondition::Engine, CarCondition::WheelFrontLeft,
                                             CarCondition::WheelFrontRight, CarCondition::WheelBackLeft,
                                             CarCondition::WheelBackRight};

class CarRigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeRegistry();
    MakeGround();
    player = GameObject::Create("Player")->AddComponent<FPSController>();
    input = GameObject::Create("PlayerInput")->AddComponent<PlayerInput>();
  }
  Car MakeDrivable(std::vector<CarCondition> conditions = kDrivable) {
    Car car = MakeCar({.conditions = std::move(conditions), .physics = true});
    car.conditions->SetIsStarted(true);
    Settle(car);
    return car;
  }
  void Settle(Car& car) {
    for (int i = 0; i < 60; ++i) Frame(car, {});
  }
  // One frame as the router drives it: the record first, then the frame.
  void Frame(Car& car, const InputState& s) {
    if (input->CurrentSeat()) car.controller->HandleInput(s);
    w.Frames(1, 0.02f);
  }
  float ForwardSpeed(const Car& car) const {
    return glm::dot(car.body->Velocity(), car.root->GetTransform()->Forward());
  }

  TestSupport::World w;
  FPSController* player = nullptr;
  PlayerInput* input = nullptr;
};

TEST_F(CarRigTest, ACompleteCarSettlesDrivesForwardAndReverseInputBrakesBeforeReversing) {
  Car car = MakeDrivable();
  car.seat->OnClick();
  ASSERT_TRUE(player->IsInCar);
  EXPECT_NEAR(ForwardSpeed(car), 0, 0.05f);
  const float z0 = car.Z();

  for (int i = 0; i < 100; ++i) Frame(car, {.Move = {0, 1}});
  EXPECT_GT(car.Z() - z0, 3.0f);
  EXPECT_GT(car.controller->GetSpeedKmH(), 10.0f);
  for (WheelCollider* wheel : car.Wheels()) EXPECT_FLOAT_EQ(wheel->MotorTorque(), 500);
  EXPECT_GT(car.fl->Rpm(), 0);
  // Each wheel model sits at its own wheel's pose.
  for (size_t i = 0; i < 4; ++i) {
    Vec3 p;
    Quat q;
    car.controller->AllWheels()[i]->GetWorldPose(p, q);
    EXPECT_LT(glm::distance(car.controller->AllWheelModels()[i]->Position(), p), 0.2f) << i;
  }

  // Reverse while rolling forward: the service brake slows the car to a stop first.
  Frame(car, {.Move = {0, -1}});  // this frame's physics step still ran on the old torque
  float last = ForwardSpeed(car);
  const float atBrake = last;
  EXPECT_TRUE(car.controller->InputBrake());
  EXPECT_FLOAT_EQ(car.rl->BrakeTorque(), 1500);
  int braking = 0;
  while (car.controller->InputBrake() && braking < 500) {
    EXPECT_LE(ForwardSpeed(car), last + 0.01f);
    last = ForwardSpeed(car);
    Frame(car, {.Move = {0, -1}});
    ++braking;
  }
  ASSERT_LT(braking, 500) << "the first wheel never turned backwards";
  // The brake lets go once the first installed wheel turns backwards, after the car has slowed down.
  EXPECT_LT(car.fl->Rpm(), 0);
  EXPECT_LT(ForwardSpeed(car), atBrake * 0.5f);
  EXPECT_GT(braking, 5);
  for (int i = 0; i < 60; ++i) Frame(car, {.Move = {0, -1}});
  EXPECT_LT(ForwardSpeed(car), -0.5f);  // now it reverses
  EXPECT_EQ(car.rl->BrakeTorque(), 0);
}

TEST_F(CarRigTest, AnIncompleteSideStaysOutAndTheCompleteSideTakesTheTorque) {
  Car car = MakeDrivable(
      {CarCondition::Engine, CarCondition::WheelFrontLeft, CarCondition::WheelBackLeft, CarCondition::WheelFrontRight});
  car.seat->OnClick();
  for (int i = 0; i < 20; ++i) Frame(car, {.Move = {0, 1}});
  EXPECT_FALSE(car.fr->Enabled());
  EXPECT_FALSE(car.rr->Enabled());
  EXPECT_FALSE(car.fr->IsGrounded());  // a disabled wheel exerts nothing
  EXPECT_FLOAT_EQ(car.fl->MotorTorque(), 500);
  EXPECT_FLOAT_EQ(car.rl->MotorTorque(), 500);
  EXPECT_EQ(car.fr->MotorTorque(), 0);
  EXPECT_EQ(car.rr->MotorTorque(), 0);
  EXPECT_TRUE(car.rl->IsGrounded());
  EXPECT_GT(car.rl->Rpm(), 0);

  Frame(car, {.Move = {0, -1}});
  EXPECT_TRUE(car.controller->InputBrake());
  EXPECT_FLOAT_EQ(car.rl->BrakeTorque(), 1500);
}

}  // namespace
}  // namespace VehicleTests

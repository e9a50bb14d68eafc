// The car controller without the physics step: wheel participation, the input
// rules, what each frame writes to the wheels, steering and the save record.

#include <stdexcept>

#include "engine/physics/Rigidbody.h"
#include "game/input/PlayerInput.h"
#include "game/player/FPSController.h"
#include "tests/vehicle/VehicleFixture.h"

namespace VehicleTests {
namespace {

// The registry has to exist before a test builds a car, since a later one does not pick the car
// up. No test here clicks the seat, so the cars have no driver.
class CarControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeRegistry();
    player = GameObject::Create("Player")->AddComponent<FPSController>();
    GameObject::Create("PlayerInput")->AddComponent<PlayerInput>();
  }
  TestSupport::World w;
  FPSController* player = nullptr;
};

struct WheelCase {
  const char* name;
  std::vector<CarCondition> installed;
  bool left, right;
  int placed;
};

// A side takes part only when its front and rear wheel are both installed. With the left pair and
// the front right installed, three wheels count as placed, yet the front right stays disabled and
// AllWheels holds (1 + 0) * 2 = 2 entries.
TEST_F(CarControllerTest, OnlyCompleteSidesTakePart) {
  using enum CarCondition;
  const WheelCase cases[] = {
      {"none", {}, false, false, 0},
      {"left pair and front right", {WheelFrontLeft, WheelBackLeft, WheelFrontRight}, true, false, 3},
      {"both fronts", {WheelFrontLeft, WheelFrontRight}, false, false, 2},
      {"right pair", {WheelFrontRight, WheelBackRight}, false, true, 2},
      {"all four", kAllWheels, true, true, 4},
  };
  for (const WheelCase& k : cases) {
    SCOPED_TRACE(k.name);
    Car car = MakeCar({.conditions = k.installed});
    EXPECT_EQ(car.fl->Enabled(), k.left);
    EXPECT_EQ(car.rl->Enabled(), k.left);
    EXPECT_EQ(car.fr->Enabled(), k.right);
    EXPECT_EQ(car.rr->Enabled(), k.right);
    EXPECT_EQ(car.controller->WheelCountPlaced(), k.placed);
    EXPECT_EQ(car.controller->AllWheels().size(), static_cast<size_t>((k.left + k.right) * 2));
  }
}

// A changed condition takes effect at once, without a frame. Removing the front left wheel also
// switches off the rear left, although that one is still installed, so the placed count falls from
// 4 to 3.
TEST_F(CarControllerTest, InstallingAndRemovingWheelsRevalidatesAndKeepsModelsParallel) {
  Car car = MakeCar({.conditions = {CarCondition::WheelFrontLeft, CarCondition::WheelBackLeft}});
  ASSERT_EQ(car.controller->AllWheels().size(), 2u);
  car.conditions->SetCondition(CarCondition::WheelFrontRight);
  EXPECT_FALSE(car.fr->Enabled());
  car.conditions->SetCondition(CarCondition::WheelBackRight);
  EXPECT_TRUE(car.fr->Enabled());
  EXPECT_TRUE(car.rr->Enabled());
  const auto& wheels = car.controller->AllWheels();
  const auto& models = car.controller->AllWheelModels();
  ASSERT_EQ(wheels.size(), 4u);
  ASSERT_EQ(models.size(), 4u);
  // Front wheels first, then rear, each with its own model.
  EXPECT_EQ(wheels[0].Get(), car.fl);
  EXPECT_EQ(wheels[3].Get(), car.rr);
  EXPECT_EQ(models[3]->GetGameObject()->Name(), "RR model");
  car.conditions->ResetCondition(CarCondition::WheelFrontLeft);
  EXPECT_FALSE(car.fl->Enabled());
  EXPECT_FALSE(car.rl->Enabled());
  EXPECT_EQ(car.controller->WheelCountPlaced(), 3);
}

// Instantiate must redirect references inside the copied tree to the copy's own objects. One still
// pointing into the source would let a car move or switch the other car's wheels.
TEST_F(CarControllerTest, ACopiedCarPointsAtItsOwnWheelsSeatAndConditions) {
  Car car = MakeCar({.conditions = {CarCondition::WheelFrontLeft, CarCondition::WheelBackLeft}});
  GameObject* copy = Instantiate(car.root);
  auto* c = copy->GetComponent<CarControllerV2>();
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->Wheels().FrontWheels.size(), 2u);
  for (const auto& list : {c->Wheels().FrontWheels, c->Wheels().RearWheels})
    for (const auto& wheel : list) EXPECT_TRUE(wheel->GetTransform()->IsChildOf(copy->GetTransform()));
  EXPECT_TRUE(c->Wheels().RearWheelsVisual[1]->IsChildOf(copy->GetTransform()));
  EXPECT_TRUE(c->SVisualSettings().SteeringWheel->IsChildOf(copy->GetTransform()));
  EXPECT_EQ(c->Conditions(), copy->GetComponent<CarConditionsV2>());
  EXPECT_EQ(c->WheelCountPlaced(), 2);
  EXPECT_EQ(c->AllWheels().size(), 2u);
  auto* seat = copy->GetComponentInChildren<CarInteractable>();
  EXPECT_EQ(seat->Car(), c);
  EXPECT_TRUE(seat->Info().QuitPlacement->IsChildOf(copy->GetTransform()));

  // The copy starts with the left pair, so these two calls complete its right side. FrontWheels[1]
  // is the front right wheel.
  c->Conditions()->SetCondition(CarCondition::WheelFrontRight);
  c->Conditions()->SetCondition(CarCondition::WheelBackRight);
  EXPECT_TRUE(c->Wheels().FrontWheels[1]->Enabled());
  EXPECT_FALSE(car.fr->Enabled());  // the original is untouched
}

TEST_F(CarControllerTest, ValidatingAppliesTheAxleTuningToTheWheels) {
  Car car = MakeCar({.conditions = kAllWheels});
  EXPECT_FLOAT_EQ(car.fl->Mass(), 20);
  EXPECT_FLOAT_EQ(car.rr->Mass(), 25);
  EXPECT_FLOAT_EQ(car.rr->SuspensionSpring().spring, 40000);
  EXPECT_FLOAT_EQ(car.fl->ForwardFriction().stiffness, 1.6f);
  EXPECT_FLOAT_EQ(car.rl->SidewaysFriction().asymptoteValue, 0.85f);
  car.controller->Wheels().FrontWheelSettings.Mass = 33;
  // The flag has to be cleared before ValidateCar runs; otherwise the new mass of 33 would replace
  // the 20 already on the wheel.
  car.controller->SetCustomWheelSettings(false);
  car.controller->ValidateCar();
  EXPECT_FLOAT_EQ(car.fl->Mass(), 20);  // untouched when the car keeps the wheels' own tuning
}

// With no wheels installed there is no wheel speed to judge by, and the brake flag stays false.
// The handbrake flag follows the input even at a standstill.
TEST_F(CarControllerTest, ReverseInputOnAStandingCarIsNoBrakeAndNoWheelsNeverBrake) {
  Car none = MakeCar();
  none.controller->HandleInput(InputState{.Move = {0, -1}});
  EXPECT_FALSE(none.controller->InputBrake());

  // Its wheels stand at exactly 0 rpm: reverse drives it backwards rather than braking.
  Car car = MakeCar({.conditions = kAllWheels});
  car.controller->HandleInput(InputState{.Move = {0, -1}, .Handbrake = true});
  EXPECT_FALSE(car.controller->InputBrake());
  EXPECT_TRUE(car.controller->InputHandbrake());
  car.controller->HandleInput(InputState{.Move = {0.5f, 1}});
  EXPECT_FALSE(car.controller->InputBrake());
  EXPECT_EQ(car.controller->MoveInput(), Vec2(0.5f, 1));
}

// Both brake sets are the rear axle, so two steps write the same wheels. The fixture sets 1500 for
// the service brake and 3000 for the handbrake: reading 3000 shows that one write replaces the
// other, as a sum would be 4500.
TEST_F(CarControllerTest, ParkingBrakeWinsOnWheelsInBothBrakeSets) {
  Car car = MakeCar({.conditions = kAllWheels});
  car.controller->SetHandBrakeType(WheelType::Rear);
  car.controller->SetBrakeType(WheelType::Rear);
  car.conditions->SetIsBrake(true);  // nobody drives, so the service brake is on as well
  w.Frames(1);
  EXPECT_TRUE(car.controller->CurrentIsBrake());
  EXPECT_TRUE(car.controller->CurrentIsHandbrake());
  EXPECT_FLOAT_EQ(car.rl->BrakeTorque(), 3000);
  EXPECT_FLOAT_EQ(car.rr->BrakeTorque(), 3000);
  EXPECT_EQ(car.fl->BrakeTorque(), 0);

  // With still no driver, the service brake would leave 1500 on the rear wheels if its step ran
  // last.
  car.conditions->SetIsBrake(false);
  w.Frames(1);
  EXPECT_FLOAT_EQ(car.rl->BrakeTorque(), 0);  // the handbrake step writes last, also its zero
}

// Full input gives 1 * 45 = 45 degrees within one frame, with no smoothing. The steering wheel
// turns twice as far the other way: -90 degrees for 45, and 45 for -22.5.
TEST_F(CarControllerTest, SteeringFollowsAtOnceAndRollsTheSteeringWheel) {
  Car car = MakeCar({.conditions = {CarCondition::WheelFrontLeft, CarCondition::WheelBackLeft}});
  car.controller->HandleInput(InputState{.Move = {1, 0}});
  w.Frames(1);
  EXPECT_FLOAT_EQ(car.controller->CurrentSteerAngle(), 45);
  EXPECT_FLOAT_EQ(car.fl->SteerAngle(), 45);
  EXPECT_FLOAT_EQ(car.fr->SteerAngle(), 45);  // installed or not
  EXPECT_EQ(car.rl->SteerAngle(), 0);
  EXPECT_NEAR(car.steeringWheel->EulerAngles().z, 270, 1e-3);  // -90 degrees

  car.controller->HandleInput(InputState{.Move = {-0.5f, 0}});
  w.Frames(1);
  EXPECT_FLOAT_EQ(car.fl->SteerAngle(), -22.5f);
  EXPECT_NEAR(car.steeringWheel->EulerAngles().z, 45, 1e-3);
}

// Front and Rear return the whole axle, installed or not, so each has two wheels although the left
// side is missing. Full returns only the wheels that take part, here front right and then rear
// right.
TEST_F(CarControllerTest, WheelSetsByTypeAndAnUnknownTypeIsAnError) {
  Car car = MakeCar({.conditions = {CarCondition::WheelFrontRight, CarCondition::WheelBackRight}});
  EXPECT_EQ(car.controller->GetWheels(WheelType::Front).size(), 2u);
  EXPECT_EQ(car.controller->GetWheels(WheelType::Rear).size(), 2u);
  ASSERT_EQ(car.controller->GetWheels(WheelType::Full).size(), 2u);
  EXPECT_EQ(car.controller->GetWheels(WheelType::Full)[1].Get(), car.rr);
  EXPECT_EQ(car.controller->GetSteerWheels()[0].Get(), car.fl);
  EXPECT_THROW(car.controller->GetWheels(static_cast<WheelType>(3)), std::out_of_range);
}

TEST_F(CarControllerTest, SaveRecordCarriesPoseAndFuelAndRestoresFuelUnclamped) {
  Car car = MakeCar({.conditions = {CarCondition::Engine}, .fuel = 12.5f});
  car.root->GetTransform()->SetPositionAndRotation(Vec3(3, 1, -7), Math::Euler(0, 90, 0));
  YG::CarData data = car.controller->GetData();
  EXPECT_EQ(data.ObjectData.Position, Vec3(3, 1, -7));
  EXPECT_FLOAT_EQ(data.Fuel, 12.5f);

  // This car starts at the fixture's default pose with 60 fuel, so the matching values below can
  // only come from SetData.
  Car other = MakeCar();
  data.Fuel = 75;
  other.controller->SetData(data);
  EXPECT_EQ(other.root->GetTransform()->Position(), Vec3(3, 1, -7));
  EXPECT_LT(Math::Angle(other.root->GetTransform()->Rotation(), Math::Euler(0, 90, 0)), 0.01f);
  EXPECT_EQ(other.conditions->Fuel, 75);  // no clamping until the engine burns

  YG::CarData fresh;  // a new save's all-zero rotation
  // The car still has the 90 degree heading of the previous record. SetData must write identity
  // for the all-zero quaternion, which is no rotation; skipping it would leave an angle of 90.
  other.controller->SetData(fresh);
  EXPECT_LT(Math::Angle(other.root->GetTransform()->Rotation(), Math::Identity()), 0.01f);
}

// All four wheels are enabled here, yet the list holds just the body's box and the door, in that
// order.
TEST_F(CarControllerTest, CollidersForTheSeatedPlayerSkipTriggersAndInactiveObjects) {
  Car car = MakeCar({.conditions = kAllWheels, .physics = true});
  auto child = [&](const char* name, bool trigger, bool active) {
    GameObject* go = GameObject::Create(name);
    go->GetTransform()->SetParent(car.root->GetTransform(), false);
    auto* box = go->AddComponent<BoxCollider>();
    box->SetIsTrigger(trigger);
    go->SetActive(active);
    return box;
  };
  BoxCollider* door = child("Door", false, true);
  child("Slot", true, true);
  child("Stored", false, false);
  GameObject* com = GameObject::Create("CoM");
  com->GetTransform()->SetParent(car.root->GetTransform(), false);
  com->GetTransform()->SetLocalPosition(Vec3(0, -0.3f, 0.2f));
  // The marker is assigned after activation, and no frame runs before the body is read. The
  // GetColliders call in between is what brings the body's centre of mass to the marker.
  car.controller->MainSettings().CenterOfMass = com->GetTransform();

  std::vector<Collider*> colliders = car.controller->GetColliders();
  ASSERT_EQ(colliders.size(), 2u);
  EXPECT_EQ(colliders[0], car.root->GetComponent<BoxCollider>());
  EXPECT_EQ(colliders[1], door);
  const Vec3 c = car.body->CenterOfMass();
  EXPECT_NEAR(c.y, -0.3f, 1e-5);
  EXPECT_NEAR(c.z, 0.2f, 1e-5);
}

}  // namespace
}  // namespace VehicleTests

namespace VehicleTests {
namespace {

// World floats are 6 cm apart at 1,000 km: the wheel models must still sit on
// the car exactly as they do near the origin.
TEST_F(CarControllerTest, WheelModelsSitOnTheCarAlikeNearAndFarFromTheOrigin) {
  // The models get no offset when built, so frames must run to place them before their local
  // positions are read. Without physics the car does not fall, and only x differs between the
  // runs.
  auto modelsAt = [&](float x) {
    Car car = MakeCar({.conditions = kAllWheels, .position = Vec3(x, 0.95f, 0)});
    for (WheelCollider* wheel : car.Wheels()) wheel->SetSteerAngle(12);
    w.Frames(2);
    std::vector<Vec3> local;
    for (const auto& list : {car.controller->Wheels().FrontWheelsVisual, car.controller->Wheels().RearWheelsVisual})
      for (const auto& model : list) local.push_back(model->LocalPosition());
    return local;
  };
  const std::vector<Vec3> near = modelsAt(1000), far = modelsAt(1e6f);
  ASSERT_EQ(near.size(), 4u);
  ASSERT_EQ(far.size(), 4u);
  // A float step near 1000 is about 0.00006, under the tolerance of 0.0001, but near 1,000,000 it
  // is 0.0625. Rounding the models to world coordinates would therefore fail at the far car.
  for (size_t i = 0; i < 4; ++i) EXPECT_LT(glm::distance(near[i], far[i]), 1e-4f) << i;
}

}  // namespace
}  // namespace VehicleTests

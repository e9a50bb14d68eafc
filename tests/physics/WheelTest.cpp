// The ray-cast wheel: friction curve shape and a four-wheel car on flat ground
// with the stock front and rear tuning.
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestSupport.h"

using namespace Engine;
using namespace PhysicsTest;

TEST(PhysicsWheels, FrictionCurveRisesToTheExtremumFallsToTheAsymptoteAndStaysFlat) {
  // The curve peaks at 1.2 for a slip of 0.4 and levels out at 0.85 from a slip of 0.8. The last
  // value, 1.6, must not scale Evaluate, since the peak is expected to be exactly 1.2.
  const WheelFrictionCurve c{0.4f, 1.2f, 0.8f, 0.85f, 1.6f};
  struct Case {
    float slip, value;
  } cases[] = {{0, 0}, {0.4f, 1.2f}, {0.8f, 0.85f}, {2.0f, 0.85f}, {50.0f, 0.85f}, {-0.4f, -1.2f}, {-3.0f, -0.85f}};
  // Negative slip mirrors the curve: -0.4 gives -1.2, so the result keeps the sign of the slip.
  for (const Case& k : cases) EXPECT_NEAR(c.Evaluate(k.slip), k.value, 1e-5f) << k.slip;
  // Rising without overshoot below the extremum, falling without undershoot above it.
  float prev = 0;
  // Steps of 0.02 take this loop up to the peak at 0.4. The next loop covers 0.42 to 0.8 and
  // starts from the last value found here, so the join between the two parts is checked too.
  for (int i = 1; i <= 20; ++i) {
    const float s = 0.02f * static_cast<float>(i);
    EXPECT_GE(c.Evaluate(s), prev);
    EXPECT_LE(c.Evaluate(s), 1.2f + 1e-5f);
    prev = c.Evaluate(s);
  }
  for (int i = 21; i <= 40; ++i) {
    const float s = 0.02f * static_cast<float>(i);
    EXPECT_LE(c.Evaluate(s), prev + 1e-6f);
    EXPECT_GE(c.Evaluate(s), 0.85f - 1e-5f);
    prev = c.Evaluate(s);
  }
  // Flat at the extremum: the slope just below it is nearly zero.
  EXPECT_NEAR((c.Evaluate(0.4f) - c.Evaluate(0.39f)) / 0.01f, 0.0f, 0.2f);
}

namespace {

constexpr float kCarMass = 1200;
constexpr float kRadius = 0.35f;

struct Car {
  Rigidbody* body;
  WheelCollider* fl;
  WheelCollider* fr;
  WheelCollider* rl;
  WheelCollider* rr;
  std::vector<WheelCollider*> All() const { return {fl, fr, rl, rr}; }
  float Speed() const { return glm::length(body->Velocity()); }
  // Signed, unlike Speed: it is negative when the car rolls backwards and leaves out sideways
  // sliding.
  float ForwardSpeed() const { return glm::dot(body->Velocity(), body->GetTransform()->Forward()); }
};

WheelCollider* AddWheel(GameObject* car, const char* name, Vec3 local, bool front) {
  auto* o = GameObject::Create(name);
  o->GetTransform()->SetParent(car->GetTransform(), false);
  o->GetTransform()->SetLocalPosition(local);
  auto* w = o->AddComponent<WheelCollider>();
  // The stock tuning of the car's front and rear wheels.
  w->SetRadius(kRadius);
  // Front and rear differ in mass, spring and friction, so a check that uses the stiffness must
  // read it from the wheel in question.
  w->SetMass(front ? 20.0f : 25.0f);
  w->SetWheelDampingRate(1);
  w->SetSuspensionDistance(0.2f);
  w->SetSuspensionSpring(front ? JointSpring{35000, 4500, 0.5f} : JointSpring{40000, 5000, 0.5f});
  w->SetForwardFriction(front ? WheelFrictionCurve{0.4f, 1.2f, 0.8f, 0.85f, 1.6f}
                              : WheelFrictionCurve{0.45f, 1.25f, 0.85f, 0.9f, 1.7f});
  w->SetSidewaysFriction(front ? WheelFrictionCurve{0.35f, 1.15f, 0.7f, 0.8f, 1.4f}
                               : WheelFrictionCurve{0.4f, 1.2f, 0.75f, 0.85f, 1.5f});
  return w;
}

// A 2 x 1 x 4 m box body; the wheel mounts sit inside the box, so the wheel
// rays start within the car's own collider. A slope tilts the ground and the
// car with it, nose downhill.
Car MakeCar(float slopeDegrees = 0) {
  // Everything placed below goes through this one rotation, which keeps the car square to the
  // ground on a slope.
  const Quat tilt = Math::Euler(slopeDegrees, 0, 0);
  if (slopeDegrees == 0) {
    // This slab reaches 2000 m each way, which leaves room for the 30 s drive.
    Ground(4000);
  } else {
    GameObject* g = Ground(400);
    // The centre is rotated along with the slab. The top face therefore still passes through the
    // world origin, as it does on flat ground.
    g->GetTransform()->SetPositionAndRotation(tilt * Vec3(0, -0.5f, 0), tilt);
  }
  Car c;
  // The mounts start 0.65 m above the ground, while a wheel reaches 0.2 + 0.35 = 0.55 m down. The
  // car therefore drops about 0.1 m before its wheels touch, and tests let it settle first.
  c.body = Box(tilt * Vec3(0, 1.0f, 0), {2, 1, 4}, kCarMass, "Car");
  c.body->GetTransform()->SetRotation(tilt);
  GameObject* o = c.body->GetGameObject();
  c.fl = AddWheel(o, "FL", {-0.9f, -0.35f, 1.4f}, true);
  c.fr = AddWheel(o, "FR", {0.9f, -0.35f, 1.4f}, true);
  c.rl = AddWheel(o, "RL", {-0.9f, -0.35f, -1.4f}, false);
  c.rr = AddWheel(o, "RR", {0.9f, -0.35f, -1.4f}, false);
  return c;
}

// Both torques are per wheel, so a total for the whole car has to be divided by four by the
// caller.
void SetAll(const Car& c, float motor, float brake) {
  for (WheelCollider* w : c.All()) {
    w->SetMotorTorque(motor);
    w->SetBrakeTorque(brake);
  }
}

}  // namespace

TEST(PhysicsWheels, CarSettlesOnItsSpringsWithinASecond) {
  Runtime rt;
  Car car = MakeCar();
  Steps(rt, 50);
  // Symmetric mounts: each wheel carries a quarter of the weight, and the
  // spring's deflection from its neutral point is that load over its stiffness.
  const float load = kCarMass * 9.81f / 4;
  // The load is 1200 * 9.81 / 4 = 2943 N. That makes the expected deflection about 0.084 m at the
  // front (35000 N/m) and 0.074 m at the rear (40000 N/m).
  for (WheelCollider* w : car.All()) {
    ASSERT_TRUE(w->IsGrounded()) << w->GetGameObject()->Name();
    const JointSpring s = w->SuspensionSpring();
    // Compression is counted from full extension, and the neutral point lies at 0.5 * 0.2 = 0.1 m.
    // A front wheel should thus be compressed by about 0.184 m, leaving an extension of some 0.016
    // m.
    const float compression = w->SuspensionDistance() - w->Extension();
    const float deflection = compression - s.targetPosition * w->SuspensionDistance();
    EXPECT_NEAR(deflection, load / s.spring, 0.1f * load / s.spring) << w->GetGameObject()->Name();
    WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    EXPECT_NEAR(hit.force, load, 0.1f * load);
  }
  EXPECT_LT(std::abs(car.body->Velocity().y), 0.05f) << "no bouncing after a second";
  // Half the box's height is taken off the centre to get the height of its underside.
  EXPECT_GT(car.body->GetTransform()->Position().y - 0.5f, 0.1f) << "the box rides above the ground";
}

TEST(PhysicsWheels, CarPullsAwayReachesHighwaySpeedAndBrakesToAStop) {
  Runtime rt;
  Car car = MakeCar();
  Steps(rt, 50);
  SetAll(car, 500.0f / 4, 0);  // 500 N·m split on four wheels
  Steps(rt, 50);
  EXPECT_GT(car.ForwardSpeed(), 0.5f) << "pulls away";
  Steps(rt, 1450);  // 30 s in all
  EXPECT_GT(car.ForwardSpeed() * 3.6f, 75.0f) << "highway speed, against rolling resistance and no other drag";
  EXPECT_LT(std::abs(car.body->GetTransform()->Position().x), 0.5f) << "runs straight";
  EXPECT_GT(car.fl->Rpm(), 0.0f);
  // Revolutions per minute become rim speed: 600 rpm is 62.8 rad/s, which at a radius of 0.35 m
  // makes 22 m/s.
  EXPECT_NEAR(car.fl->Rpm() * 2 * Math::kPi / 60 * kRadius, car.ForwardSpeed(), 1.0f) << "wheels roll with the car";

  SetAll(car, 0, 1500);
  Steps(rt, 500);
  EXPECT_LT(car.Speed(), 0.05f) << "stopped";
  // The position is compared as well because the speed limit alone would let a creep through: 0.05
  // m/s over these 2 s would be 0.1 m, ten times what is allowed.
  const Vec3 stoppedAt = car.body->GetTransform()->Position();
  Steps(rt, 100);
  EXPECT_LT(glm::length(car.body->GetTransform()->Position() - stoppedAt), 0.01f) << "stays stopped";
  EXPECT_LT(Math::Angle(car.body->GetTransform()->Rotation(), Math::Identity()), 3.0f) << "upright";
}

TEST(PhysicsWheels, SteeringTurnsTheCarAndAHardPushSlides) {
  Runtime rt;
  Car car = MakeCar();
  Steps(rt, 50);
  // The car still faces +Z after settling, so this is straight ahead.
  car.body->SetVelocity({0, 0, 12});
  for (WheelCollider* w : car.All()) w->SetMotorTorque(60);
  car.fl->SetSteerAngle(15);
  car.fr->SetSteerAngle(15);
  Steps(rt, 100);
  const Vec3 fwd = car.body->GetTransform()->Forward();
  // Zero is +Z and positive angles turn towards +X, the car's right.
  const float heading = std::atan2(fwd.x, fwd.z) * Math::kRad2Deg;
  EXPECT_GT(heading, 30.0f) << "turned right";
  EXPECT_GT(car.body->GetTransform()->Position().x, 2.0f);
  // Combining the heading with the inverse of the rotation cancels the turn itself. The angle left
  // over is pitch and roll only.
  EXPECT_LT(
      Math::Angle(Math::Identity(), Math::Euler(0, heading, 0) * glm::inverse(car.body->GetTransform()->Rotation())),
      10.0f)
      << "stays on its wheels";

  // A sideways shove far beyond the grip: the car slides, losing the speed over a few metres.
  car.fl->SetSteerAngle(0);
  car.fr->SetSteerAngle(0);
  SetAll(car, 0, 0);
  // This replaces the whole velocity, so the forward motion is gone and the car moves purely
  // sideways.
  car.body->SetVelocity(car.body->GetTransform()->Right() * 10.0f);
  // A single step may take off less than 2 of the 10 m/s. The slide has to fade through friction
  // and not end at once.
  Steps(rt, 1);
  EXPECT_GT(std::abs(glm::dot(car.body->Velocity(), car.body->GetTransform()->Right())), 8.0f);
  WheelHit hit;
  ASSERT_TRUE(car.rl->GetGroundHit(hit));
  EXPECT_GT(std::abs(hit.sidewaysSlip), 1.0f);
  Steps(rt, 100);
  EXPECT_LT(std::abs(glm::dot(car.body->Velocity(), car.body->GetTransform()->Right())), 0.2f);
}

TEST(PhysicsWheels, DisabledWheelExertsNothing) {
  // The same car three times: left wheels off without torque, left wheels off
  // with full torque on them, and all wheels on with that torque.
  auto run = [](bool leftEnabled, float leftTorque, float* rightY, bool* flGrounded) {
    Runtime rt;
    Car car = MakeCar();
    // The wheels are switched before the first step, so the car settles for 2 s in that state.
    // Lean and ground contact are read then, before any torque is applied.
    car.fl->SetEnabled(leftEnabled);
    car.rl->SetEnabled(leftEnabled);
    Steps(rt, 100);
    if (rightY) *rightY = car.body->GetTransform()->Right().y;
    if (flGrounded) *flGrounded = car.fl->IsGrounded();
    car.fl->SetMotorTorque(leftTorque);
    car.rl->SetMotorTorque(leftTorque);
    Steps(rt, 100);
    return car.body->GetTransform()->Position();
  };
  float rightY = 0;
  // Starts as true so that the check for false shows the run has written it.
  bool grounded = true;
  const Vec3 idle = run(false, 0, &rightY, &grounded);
  EXPECT_FALSE(grounded);
  EXPECT_GT(rightY, 0.05f) << "without its left wheels the car leans onto its left side";
  const Vec3 pushed = run(false, 500, nullptr, nullptr);
  // The two runs differ in the torque alone, so such a tight limit needs the simulation to repeat
  // itself from one Runtime to the next.
  EXPECT_LT(glm::length(pushed - idle), 1e-4f) << "torque on disabled wheels moves nothing";
  const Vec3 driven = run(true, 500, &rightY, &grounded);
  EXPECT_TRUE(grounded);
  EXPECT_NEAR(rightY, 0.0f, 0.01f);
  EXPECT_GT(driven.z - idle.z, 1.0f) << "the same torque on enabled wheels drives";
}

TEST(PhysicsWheels, WorldPoseFollowsSuspensionSteerAndSpin) {
  Runtime rt;
  Car car = MakeCar();
  Steps(rt, 50);
  Vec3 pos;
  Quat rot;
  car.fl->GetWorldPose(pos, rot);
  const Vec3 mount = car.fl->GetTransform()->Position();
  // Extension is the distance from the mount down to the hub, which on a level car is the
  // difference in height.
  EXPECT_NEAR(mount.y - pos.y, car.fl->Extension(), 1e-4f);
  EXPECT_NEAR(pos.y, kRadius, 0.01f) << "the hub sits one radius above the ground";
  // No step follows, so the pose must take up the new steering angle at once.
  car.fl->SetSteerAngle(30);
  car.fl->GetWorldPose(pos, rot);
  const Vec3 wheelFwd = rot * Math::kForward;
  // Only x and z are used: on a level car, spin tips the forward axis up or down without changing
  // this angle, as long as it stays under a quarter turn.
  EXPECT_NEAR(std::atan2(wheelFwd.x, wheelFwd.z) * Math::kRad2Deg, 30.0f, 0.5f);
}

TEST(PhysicsWheels, ABodyRidingInsideTheCarIsNotRoadForItsWheels) {
  Runtime rt;
  Car car = MakeCar();
  // A kinematic rider sitting right above the front-left wheel, as a seated player does.
  auto* rider = GameObject::Create("Rider");
  rider->GetTransform()->SetParent(car.body->GetTransform(), false);
  // The sphere spans -0.6 to -0.4 in the car's space, below the mount at -0.35. The wheel's ray
  // thus starts outside it and runs straight into it, so the rule about rays starting inside a
  // collider doesn't help here.
  rider->GetTransform()->SetLocalPosition({-0.9f, -0.5f, 1.4f});
  auto* riderShape = rider->AddComponent<SphereCollider>();
  riderShape->SetRadius(0.1f);
  rider->AddComponent<Rigidbody>()->SetIsKinematic(true);
  // The sphere cuts through the underside of the car's box, and without this the pair would
  // collide.
  Physics::IgnoreCollision(riderShape, car.body->GetGameObject()->GetComponent<BoxCollider>(), true);
  Steps(rt, 50);
  WheelHit hit;
  ASSERT_TRUE(car.fl->GetGroundHit(hit));
  EXPECT_EQ(hit.collider.Get(), FindGameObject("Ground")->GetComponent<BoxCollider>());
  EXPECT_NEAR(hit.point.y, 0.0f, 0.05f) << "the wheel stands on the ground, not on the rider";
  EXPECT_LT(std::abs(car.body->Velocity().y), 0.05f);
}

TEST(PhysicsWheels, ANoseHeavyCarCoastingInNeutralComesToRestAndStaysPut) {
  Runtime rt;
  Car car = MakeCar();
  // Weight forward and low, as in a car with its engine in front: the nose sits lower on its springs.
  car.body->SetCenterOfMass({0, -0.3f, 0.3f});
  Steps(rt, 50);
  // No motor or brake torque is set, so the car has to lose this speed by its own resistance to
  // rolling.
  car.body->SetVelocity(car.body->GetTransform()->Forward() * 1.0f);
  Steps(rt, 500);
  EXPECT_LT(car.Speed(), 0.01f) << "rolled to a stop within 10 s";
  const Vec3 stoppedAt = car.body->GetTransform()->Position();
  Steps(rt, 500);
  // At most 1 cm in 10 s, a mean creep below 1 mm/s.
  EXPECT_LT(glm::length(car.body->GetTransform()->Position() - stoppedAt), 0.01f) << "no creeping afterwards";
  for (WheelCollider* w : car.All()) EXPECT_NEAR(w->Rpm(), 0.0f, 0.1f) << w->GetGameObject()->Name();
}

TEST(PhysicsWheels, OnASlopeBrakedRearWheelsHoldTheCarAndFreeWheelsRollItDown) {
  // About 2.86 degrees, a fall of 5 cm per metre.
  const float slope = std::atan(0.05f) * Math::kRad2Deg;  // 5 %
  struct Case {
    const char* name;
    float rearBrake;
    float minMoved, maxMoved;  // over 10 s once settled (m)
  } cases[] = {
      {"parking brake on the rear wheels", 3000, 0.0f, 0.01f},
      {"no brake", 0, 5.0f, 1e6f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Runtime rt;
    Car car = MakeCar(slope);
    // The slope pulls with about 590 N. The rear brakes could resist some 17000 N at the rim (2 *
    // 3000 / 0.35), so whether the car holds depends on tyre grip and not on brake torque.
    car.rl->SetBrakeTorque(k.rearBrake);
    car.rr->SetBrakeTorque(k.rearBrake);
    Steps(rt, 100);
    for (WheelCollider* w : car.All()) EXPECT_TRUE(w->IsGrounded()) << w->GetGameObject()->Name();
    // The unbraked car is already rolling by now, so its distance is counted from a moving start.
    const Vec3 settled = car.body->GetTransform()->Position();
    Steps(rt, 500);
    const Vec3 moved = car.body->GetTransform()->Position() - settled;
    EXPECT_GE(glm::length(moved), k.minMoved);
    EXPECT_LE(glm::length(moved), k.maxMoved);
    // A held car moves by next to nothing, so its direction means nothing and is checked only for
    // the case that must roll.
    if (k.minMoved > 0) {
      EXPECT_GT(glm::dot(moved, car.body->GetTransform()->Forward()), 0.0f) << "downhill, nose first";
    }
  }
}

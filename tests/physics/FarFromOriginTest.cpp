// Far down the road the simulation must behave as near the start: a car
// teleported kilometres out keeps its speed, ride and line, and parks to
// sleep; contacts, rays and triggers carry on across a move of the origin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "PhysicsTestSupport.h"

using namespace Engine;
using namespace PhysicsTest;

namespace {

constexpr float kCarMass = 1200;

struct Car {
  Rigidbody* body = nullptr;
  std::vector<WheelCollider*> wheels;
  Transform* T() const { return body->GetTransform(); }
  void SetMotor(float torque, float brake) {
    for (WheelCollider* w : wheels) {
      w->SetMotorTorque(torque);
      w->SetBrakeTorque(brake);
    }
  }
};

// A road tile along X (the road axis) centred at x.
void RoadTile(float x, float length = 1200) {
  auto* g = GameObject::Create("Road");
  g->GetTransform()->SetPosition({x, -0.5f, 0});
  g->AddComponent<BoxCollider>()->SetSize({length, 1, 40});
}

// A car facing +X with a cabin on a child object (a compound of two) and the
// player's camera on board, which is what the simulation follows.
Car MakeCar(const Vec3& at) {
  Car c;
  c.body = Box(at, {2, 1, 4}, kCarMass, "Car");
  c.T()->SetRotation(Math::AngleAxis(90, Math::kUp));
  auto* cabin = GameObject::Create("Cabin");
  cabin->GetTransform()->SetParent(c.T(), false);
  cabin->GetTransform()->SetLocalPosition({0, 0.8f, -0.4f});
  cabin->AddComponent<BoxCollider>()->SetSize({1.8f, 0.6f, 2});
  auto* camera = GameObject::Create("Camera");
  camera->SetTag("MainCamera");
  camera->GetTransform()->SetParent(c.T(), false);
  camera->GetTransform()->SetLocalPosition({-0.4f, 1.1f, 0});
  for (Vec3 p :
       {Vec3(-0.9f, -0.35f, 1.4f), Vec3(0.9f, -0.35f, 1.4f), Vec3(-0.9f, -0.35f, -1.4f), Vec3(0.9f, -0.35f, -1.4f)}) {
    auto* o = GameObject::Create("Wheel");
    o->GetTransform()->SetParent(c.T(), false);
    o->GetTransform()->SetLocalPosition(p);
    auto* w = o->AddComponent<WheelCollider>();
    w->SetRadius(0.35f);
    w->SetSuspensionDistance(0.2f);
    w->SetWheelDampingRate(1);
    w->SetSuspensionSpring({35000, 4500, 0.5f});
    c.wheels.push_back(w);
  }
  return c;
}

struct Drive {
  float speedBefore = 0, speedAfter = 0;  // just before the teleport, at the end (m/s)
  float travelled = 0;                    // along the road after the teleport (m)
  float heightNoise = 0;                  // standard deviation of the ride height (m)
  float lateralDrift = 0;                 // farthest off the line (m)
  bool parkedAsleep = false;
  float originX = 0;
};

// Pulls away near the start, is teleported `distance` down the road while
// driving, cruises there, then brakes and parks.
Drive DriveAt(float distance) {
  Runtime rt;
  RoadTile(0);
  RoadTile(distance);
  Car car = MakeCar({0, 0.9f, 0});
  Steps(rt, 50);
  car.SetMotor(500, 0);
  Steps(rt, 150);
  Drive d;
  d.speedBefore = glm::length(car.body->Velocity());
  const Vec3 start = car.T()->Position() + Vec3(distance, 0, 0);
  car.T()->SetPosition(start);
  car.SetMotor(100, 0);
  const int n = 150;
  double sum = 0, sum2 = 0;
  for (int i = 0; i < n; ++i) {
    rt.Tick(kDt);
    const Vec3 p = car.body->Position();
    sum += p.y;
    sum2 += static_cast<double>(p.y) * p.y;
    d.lateralDrift = std::max(d.lateralDrift, std::abs(p.z - start.z));
  }
  d.speedAfter = glm::length(car.body->Velocity());
  d.travelled = car.body->Position().x - start.x;
  d.heightNoise = static_cast<float>(std::sqrt(std::max(0.0, sum2 / n - (sum / n) * (sum / n))));
  d.originX = PhysicsWorld::Get().Origin().x;
  car.SetMotor(0, 3000);
  for (int i = 0; i < 400 && !d.parkedAsleep; ++i) {
    rt.Tick(kDt);
    d.parkedAsleep = car.body->IsSleeping();
  }
  return d;
}

}  // namespace

TEST(PhysicsFarFromOrigin, ACarDrivesAndParksThousandsOfKilometresOutAsItDoesNearTheStart) {
  const Drive near = DriveAt(1000);
  ASSERT_GT(near.speedBefore, 10.0f) << "the car got going";
  ASSERT_TRUE(near.parkedAsleep);
  RecordProperty("near_height_noise_m", std::to_string(near.heightNoise));
  RecordProperty("near_lateral_drift_m", std::to_string(near.lateralDrift));
  for (float distance : {131072.0f, 1000000.0f}) {
    const Drive far = DriveAt(distance);
    SCOPED_TRACE(distance);
    EXPECT_NEAR(far.originX, distance, 1024.0f) << "the simulation moved along with the car";
    EXPECT_NEAR(far.speedBefore, near.speedBefore, 1e-3f);
    EXPECT_NEAR(far.speedAfter, near.speedAfter, 0.01f * near.speedAfter);
    EXPECT_NEAR(far.travelled, near.travelled, 0.01f * near.travelled);
    // A small floor keeps a perfectly straight run near the start from demanding exactly zero.
    EXPECT_LE(far.heightNoise, 1.2f * near.heightNoise + 1e-5f);
    EXPECT_LE(far.lateralDrift, 1.2f * near.lateralDrift + 1e-4f);
    EXPECT_TRUE(far.parkedAsleep);
  }
}

TEST(PhysicsFarFromOrigin, ContactsRaysAndTriggersCarryOnAcrossAMoveOfTheOrigin) {
  Runtime rt;
  auto* focus = GameObject::Create("Player");
  focus->GetTransform()->SetPosition({900, 1, 0});
  Physics::SetFocus(focus->GetTransform());
  RoadTile(1500, 2000);
  Rigidbody* resting = Box({1010, 0.5f, 0}, {1, 1, 1}, 1, "Resting");
  Rigidbody* slider = Box({1000, 0.5f, 4}, {1, 1, 1}, 1, "Slider");
  auto* zone = GameObject::Create("Zone");
  zone->GetTransform()->SetPosition({1030, 1, 0});
  auto* zoneBox = zone->AddComponent<BoxCollider>();
  zoneBox->SetSize({2, 2, 2});
  zoneBox->SetIsTrigger(true);
  auto* zoneLog = zone->AddComponent<ContactLog>();
  Steps(rt, 100);
  Steps(rt, 100);
  ASSERT_TRUE(resting->IsSleeping());
  ASSERT_EQ(PhysicsWorld::Get().Origin(), Vec3(0.0f));
  const Vec3 restingAt = resting->GetTransform()->Position();
  const Vec3 restingSimulated = resting->Position();

  // The slider is under way while the origin moves; the player walks far enough for it.
  slider->SetVelocity({2, 0, 0});
  Steps(rt, 5);
  const Vec3 before = slider->Position();
  rt.Tick(kDt);
  const float stepBefore = slider->Position().x - before.x;
  focus->GetTransform()->SetPosition({2100, 1, 0});
  const uint32_t shifts = PhysicsWorld::Get().OriginShifts();
  const Vec3 atShift = slider->Position();
  rt.Tick(kDt);
  ASSERT_EQ(PhysicsWorld::Get().OriginShifts(), shifts + 1);
  EXPECT_EQ(PhysicsWorld::Get().Origin(), Vec3(2048, 0, 0));
  EXPECT_NEAR(slider->Position().x - atShift.x, stepBefore, 0.01f) << "no jump while moving";
  EXPECT_NEAR(slider->Position().y, atShift.y, 1e-4f);

  // Resting across the move: the same place, still asleep.
  Steps(rt, 5);
  EXPECT_EQ(resting->GetTransform()->Position(), restingAt);
  EXPECT_NEAR(glm::length(resting->Position() - restingSimulated), 0.0f, 1e-4f);
  EXPECT_TRUE(resting->IsSleeping());

  // Queries take and give world positions.
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({1010.2f, 5, 0}, {0, -1, 0}, hit, 10));
  EXPECT_EQ(hit.collider->GetGameObject()->Name(), "Resting");
  EXPECT_NEAR(glm::length(hit.point - Vec3(1010.2f, 1, 0)), 0.0f, 1e-3f);
  EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
  const auto around = Physics::OverlapSphere(restingAt, 0.2f);
  EXPECT_NE(std::find(around.begin(), around.end(), resting->GetComponent<BoxCollider>()), around.end());

  // Contacts: a ball dropped on the resting box reports where it lands.
  auto* ball = GameObject::Create("Ball");
  ball->GetTransform()->SetPosition({1010.2f, 2, 0});
  ball->AddComponent<SphereCollider>()->SetRadius(0.25f);
  ball->AddComponent<Rigidbody>();
  auto* restingLog = resting->GetGameObject()->AddComponent<ContactLog>();
  Steps(rt, 40);
  ASSERT_EQ(std::count(restingLog->events.begin(), restingLog->events.end(), "CollisionEnter:Ball"), 1);
  auto landed = std::find_if(restingLog->collisions.begin(), restingLog->collisions.end(),
                             [](const Collision& c) { return c.collider->GetGameObject()->Name() == "Ball"; });
  ASSERT_FALSE(landed->contacts.empty());
  EXPECT_NEAR(glm::length(landed->contacts.front().point - Vec3(1010.2f, 1, 0)), 0.0f, 0.05f);

  // Triggers: a body passing through the zone.
  auto* runner = GameObject::Create("Runner");
  runner->GetTransform()->SetPosition({1027, 1, 0});
  runner->AddComponent<SphereCollider>()->SetRadius(0.25f);
  auto* runnerBody = runner->AddComponent<Rigidbody>();
  runnerBody->SetUseGravity(false);
  runnerBody->SetVelocity({5, 0, 0});
  Steps(rt, 80);
  const std::vector<std::string> through{"TriggerEnter:Runner", "TriggerStay:Runner", "TriggerExit:Runner"};
  EXPECT_EQ(zoneLog->Folded(), through);
}

// A car taken out of the simulation (its body disabled) stays where it is as
// scenery and comes back at rest.
TEST(PhysicsFarFromOrigin, ACarTakenOutOfTheSimulationStaysAsSceneryAndComesBackAtRest) {
  Runtime rt;
  RoadTile(0);
  Car car = MakeCar({0, 0.9f, 0});
  Steps(rt, 50);
  car.SetMotor(300, 0);
  Steps(rt, 50);
  ASSERT_GT(glm::length(car.body->Velocity()), 2.0f);
  car.body->SetEnabled(false);
  const Vec3 parkedAt = car.T()->Position();
  Steps(rt, 50);
  EXPECT_EQ(car.T()->Position(), parkedAt);
  for (WheelCollider* w : car.wheels) EXPECT_TRUE(w->IsGrounded()) << "wheels kept as they were";
  BoxCollider* hull = car.body->GetComponent<BoxCollider>();
  EXPECT_EQ(hull->AttachedRigidbody(), nullptr);
  // Still there for rays and for what falls on it.
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(parkedAt + Vec3(0, 5, 0), {0, -1, 0}, hit, 10));
  EXPECT_EQ(hit.collider->GetGameObject()->Name(), "Cabin");
  Rigidbody* crate = Box(parkedAt + Vec3(0.3f, 3, 0.3f), {0.4f, 0.4f, 0.4f}, 5, "Crate");
  Steps(rt, 60);
  EXPECT_GT(crate->Position().y, parkedAt.y + 1.0f) << "lies on the roof";

  car.SetMotor(0, 3000);  // parked: the wheels keep the spin they had, the brake holds them
  car.body->SetEnabled(true);
  EXPECT_EQ(car.body->Velocity(), Vec3(0.0f));
  EXPECT_EQ(car.body->AngularVelocity(), Vec3(0.0f));
  EXPECT_EQ(hull->AttachedRigidbody(), car.body);
  EXPECT_EQ(glm::length(car.body->Position() - parkedAt), 0.0f);
  Steps(rt, 100);
  EXPECT_LT(glm::length(car.T()->Position() - parkedAt), 0.05f) << "settles where it was parked";
  car.SetMotor(300, 0);
  Steps(rt, 50);
  EXPECT_GT(glm::length(car.body->Velocity()), 2.0f) << "drives again";
}

// Removing one collider ends only its own pairs and forgets only its own ignores.
TEST(PhysicsFarFromOrigin, RemovingAColliderEndsOnlyItsOwnPairs) {
  Runtime rt;
  auto* zone = GameObject::Create("Zone");
  auto* zoneBox = zone->AddComponent<BoxCollider>();
  zoneBox->SetSize({10, 2, 2});
  zoneBox->SetIsTrigger(true);
  auto* zoneLog = zone->AddComponent<ContactLog>();
  std::vector<GameObject*> boxes;
  for (int i = 0; i < 3; ++i) {
    Rigidbody* b = Box({static_cast<float>(i) * 2 - 2, 0, 0}, {0.5f, 0.5f, 0.5f}, 1, i == 0 ? "A" : i == 1 ? "B" : "C");
    b->SetIsKinematic(true);  // always awake, so every step reports
    boxes.push_back(b->GetGameObject());
  }
  auto* a = boxes[0]->GetComponent<BoxCollider>();
  auto* b = boxes[1]->GetComponent<BoxCollider>();
  auto* c = boxes[2]->GetComponent<BoxCollider>();
  Physics::IgnoreCollision(a, b);
  Physics::IgnoreCollision(a, c);
  Physics::IgnoreCollision(b, c);
  Steps(rt, 3);
  ASSERT_EQ(zoneLog->Count("TriggerEnter"), 3);

  DestroyImmediate(boxes[1]);
  EXPECT_EQ(zoneLog->Count("TriggerExit"), 1);
  EXPECT_EQ(zoneLog->events.back(), "TriggerExit:B");
  EXPECT_TRUE(Physics::GetIgnoreCollision(a, c));
  zoneLog->events.clear();
  rt.Tick(kDt);
  const std::vector<std::string> stays{"TriggerStay:A", "TriggerStay:C"};
  std::vector<std::string> seen = zoneLog->events;
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, stays);

  Physics::IgnoreCollision(a, c, false);
  EXPECT_FALSE(Physics::GetIgnoreCollision(a, c));

  auto* cLog = boxes[2]->AddComponent<ContactLog>();
  DestroyImmediate(boxes[0]);
  zoneLog->events.clear();
  rt.Tick(kDt);
  EXPECT_EQ(zoneLog->events, std::vector<std::string>{"TriggerStay:C"});
  DestroyImmediate(zone);
  EXPECT_EQ(cLog->events.back(), "TriggerExit:Zone");
}

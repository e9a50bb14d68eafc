// Crash damage on cars built in code: a floating box body (no gravity, no
// ground under it) with parts installed on slots, driven into static walls,
// loose parts and another car by real physics. The engine random is seeded
// before each impact, so the draws are known: first the stall draw, then one
// draw per listed part in list order.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle/CarCollision.h"
#include "game/vehicle/CarConditionsV2.h"
#include "game/vehicle/CarControllerV2.h"
#include "game/vehicle/CarPartBase.h"
#include "game/vehicle/CarPartPlacement.h"
#include "game/vehicle/CarPartsState.h"
#include "tests/support/Recorder.h"

namespace VehicleTests {
namespace {

using namespace Engine;
using namespace Rustwind;

constexpr float kDt = 0.02f;

struct PartSpec {
  std::string name;
  float minKmh;
  float chance;
  bool engine = false;
  std::optional<Vec3> local;  ///< where its slot sits on the car; by default in a row inside the body
};

struct CrashCar {
  GameObject* root = nullptr;
  Rigidbody* body = nullptr;
  CarConditionsV2* conditions = nullptr;
  CarPartsState* parts = nullptr;
  CarCollision* collision = nullptr;
  std::vector<CarPartBase*> installed;

  std::vector<std::string> Listed() const {
    std::vector<std::string> out;
    for (const Ref<CarPartBase>& p : parts->Parts()) out.push_back(p->GetGameObject()->Name());
    return out;
  }
};

// A 1.6 x 0.4 x 3 m box car at `at`, facing +z, with each part installed on a
// slot of its name inside the body, and its engine running. Without an engine
// part the car holds the Engine condition by itself.
CrashCar MakeCrashCar(const Vec3& at, const std::vector<PartSpec>& specs) {
  static int cars = 0;
  const std::string slotSuffix = fmt::format("-slot{}", ++cars);
  CrashCar c;
  c.root = GameObject::Create("Car");
  c.root->SetActive(false);
  c.root->GetTransform()->SetPosition(at);
  c.body = c.root->AddComponent<Rigidbody>();
  c.body->SetMass(1000);
  c.body->SetUseGravity(false);
  c.root->AddComponent<BoxCollider>()->SetSize(Vec3(1.6f, 0.4f, 3.0f));
  c.conditions = c.root->AddComponent<CarConditionsV2>();
  c.conditions->Fuel = 30;
  c.parts = c.root->AddComponent<CarPartsState>();
  c.root->AddComponent<CarControllerV2>();
  c.collision = c.root->AddComponent<CarCollision>();
  float x = -0.6f;
  for (const PartSpec& s : specs) {
    GameObject* slotGo = GameObject::Create(s.name);
    slotGo->GetTransform()->SetParent(c.root->GetTransform(), false);
    slotGo->GetTransform()->SetLocalPosition(s.local.value_or(Vec3(x, 0, 0)));
    x += 0.3f;
    slotGo->AddComponent<CarPlacementV2>()->ID = s.name + slotSuffix;
  }
  c.root->SetActive(true);
  for (const PartSpec& s : specs) {
    GameObject* go = GameObject::Create(s.name);
    go->SetActive(false);
    go->AddComponent<Rigidbody>()->SetMass(20);
    go->AddComponent<BoxCollider>()->SetSize(Vec3(0.2f));
    auto* part = go->AddComponent<CarPartBase>();
    part->ID = s.name;
    part->AttachedID = s.name + slotSuffix;
    part->RemoveCondition = {s.minKmh, s.chance};
    part->IsCondition = s.engine;
    part->Condition = CarCondition::Engine;
    go->SetActive(true);
    part->Place(false);
    EXPECT_TRUE(part->IsPlaced()) << s.name;
    c.installed.push_back(part);
  }
  if (!c.conditions->HasCondition(CarCondition::Engine)) c.conditions->SetCondition(CarCondition::Engine);
  c.conditions->SetIsStarted(true);
  return c;
}

GameObject* MakeWall(const Vec3& at) {
  GameObject* wall = GameObject::Create("Wall");
  wall->GetTransform()->SetPosition(at);
  wall->AddComponent<BoxCollider>()->SetSize(Vec3(10, 4, 1));
  return wall;
}

// What a seed's draws do to one impact of the given speed difference.
struct Outcome {
  bool stalls = false;
  std::vector<std::string> broken;
  std::vector<std::string> lines;
};
Outcome Predict(uint64_t seed, float diff, const std::vector<PartSpec>& specs, float multiplier = 0.5f) {
  Random::InitState(seed);
  Outcome o;
  o.stalls = Random::Value() < 0.2f && diff > 40;
  for (const PartSpec& s : specs) {
    const float r2 = Random::Value();
    if (diff >= s.minKmh && r2 <= s.chance * multiplier) {
      o.broken.push_back(s.name);
      o.lines.push_back(fmt::format("{} {}({}*{})", r2, s.chance * multiplier, s.chance, multiplier));
    }
  }
  return o;
}

std::vector<std::string> BrokenOf(const CrashCar& car) {
  std::vector<std::string> out;
  for (CarPartBase* p : car.installed)
    if (!p->IsPlaced()) out.push_back(p->GetGameObject()->Name());
  return out;
}

std::vector<std::string> DamageLines(const LogCapture& log) {
  std::vector<std::string> out;
  for (const auto& line : log.Lines())
    if (line.text.find('*') != std::string::npos && line.text.back() == ')') out.push_back(line.text);
  return out;
}

// A door and a wheel that may come off at 35 km/h, a panel only above it.
const std::vector<PartSpec> kCityParts = {{"Door", 30, 0.9f}, {"Wheel", 35, 0.7f}, {"Panel", 35.5f, 1.0f}};

TEST(CarCollision, WallAtThirtyFiveBreaksPartsUpToThatThresholdWithHalfTheirChanceAndNeverStalls) {
  int brokeSome = 0, keptSome = 0;
  for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    TestSupport::World w;
    Time::SetFixedDeltaTime(kDt);
    CrashCar car = MakeCrashCar(Vec3(0, 1, 0), kCityParts);
    car.collision->SetEngineOff(40, 1.0f);  // a stall would be certain above 40 km/h
    MakeWall(Vec3(0, 1, 6));
    car.body->SetVelocity(Vec3(0, 0, 35 / 3.6f));
    w.Frames(2, kDt);
    ASSERT_NEAR(car.collision->Velocity, 35.0f, 0.01f);
    car.collision->Velocity = 35.0f;  // exactly at the wheel's threshold
    Random::InitState(seed);
    LogCapture log;
    for (int i = 0; i < 100 && !car.collision->IsCollisionApplied(); ++i) {
      w.Frames(1, kDt);
      if (!car.collision->IsCollisionApplied()) car.collision->Velocity = 35.0f;
    }
    ASSERT_TRUE(car.collision->IsCollisionApplied()) << "the car never reached the wall";
    EXPECT_FLOAT_EQ(car.collision->OtherVelocity, 0);
    EXPECT_FLOAT_EQ(car.collision->LastDifference, 35.0f);

    const Outcome want = Predict(seed, 35, kCityParts);
    EXPECT_EQ(BrokenOf(car), want.broken) << "seed " << seed;
    EXPECT_EQ(DamageLines(log), want.lines) << "seed " << seed;
    for (const std::string& line : DamageLines(log))  // the draw, then chance x multiplier as authored
      EXPECT_TRUE(line.ends_with(" 0.45(0.9*0.5)") || line.ends_with(" 0.35(0.7*0.5)")) << line;
    EXPECT_TRUE(car.conditions->IsStarted()) << "35 km/h is not above 40";
    EXPECT_TRUE(car.installed[2]->IsPlaced()) << "35 km/h is below the panel's threshold";
    for (CarPartBase* p : car.installed) {
      if (p->IsPlaced()) continue;  // a broken part is loose again: its own body, no slot, off the list
      EXPECT_NE(p->GetBody(), nullptr);
      EXPECT_TRUE(p->AttachedID.empty());
      EXPECT_EQ(p->GetTransform()->Parent(), nullptr);
    }
    EXPECT_EQ(car.Listed().size() + want.broken.size(), kCityParts.size());
    brokeSome += !want.broken.empty();
    keptSome += want.broken.size() < 2;
  }
  EXPECT_GT(brokeSome, 0);
  EXPECT_GT(keptSome, 0);
}

TEST(CarCollision, StallAndBreaksFollowTheSpeedDifference) {
  struct Case {
    float carKmh, otherKmh;
    float stallChance;
    bool stalls;
    bool engineOff;  ///< the engine part broke off
  };
  // The engine part breaks for sure at 60 km/h and more (chance 1 x multiplier 1).
  const std::vector<PartSpec> parts = {{"Engine", 60, 1.0f, true}};
  for (const Case& c : {Case{40, 0, 1, false, false},     // 40 is not above 40
                        Case{41, 0, 1, true, false},      //
                        Case{90, 0, 0, false, true},      // no stall chance, the part still breaks
                        Case{90, 85, 1, false, false},    // a car catching up: a difference of 5
                        Case{9.9f, 0, 1, false, false},   // below the damage threshold: nothing at all
                        Case{0, 70, 1, true, true}}) {    // hit while standing, by something at 70
    TestSupport::World w;
    CrashCar car = MakeCrashCar(Vec3(0, 1, 0), parts);
    car.collision->SetDestructMultiplier(1);
    car.collision->SetEngineOff(40, c.stallChance);
    car.collision->Velocity = c.carKmh;
    car.collision->ApplyImpact(c.otherKmh, false);
    const std::string at = fmt::format("{} vs {}", c.carKmh, c.otherKmh);
    EXPECT_EQ(!car.conditions->IsStarted(), c.stalls) << at;
    EXPECT_EQ(!car.installed[0]->IsPlaced(), c.engineOff) << at;
    EXPECT_EQ(car.conditions->HasCondition(CarCondition::Engine), !c.engineOff) << at;
    EXPECT_FLOAT_EQ(car.collision->LastDifference, std::abs(c.carKmh - c.otherKmh)) << at;
  }
}

TEST(CarCollision, OneCrashCountsOnceWithinTheDeadTime) {
  TestSupport::World w;
  CrashCar car = MakeCrashCar(Vec3(0, 1, 0), {{"Door", 20, 1.0f}, {"Wheel", 20, 1.0f}});
  car.collision->SetDestructMultiplier(1);
  car.collision->Velocity = 5;  // a bump: no damage, but the dead time starts
  car.collision->ApplyImpact(0, false);
  w.Frames(15, kDt);  // 0.3 s
  car.collision->Velocity = 80;
  car.collision->ApplyImpact(0, false);
  EXPECT_EQ(car.Listed().size(), 2u) << "a second impact 0.3 s after the first is ignored";
  EXPECT_FLOAT_EQ(car.collision->LastDifference, 5);

  w.Frames(11, kDt);  // 0.52 s: past the dead time
  EXPECT_FALSE(car.collision->IsCollisionApplied());
  car.collision->Velocity = 80;
  car.collision->ApplyImpact(0, false);
  EXPECT_TRUE(car.Listed().empty());
}

TEST(CarCollision, LooseWheelOnTheRoadDoesNoDamageButStartsTheDeadTime) {
  TestSupport::World w;
  Time::SetFixedDeltaTime(kDt);
  CrashCar car = MakeCrashCar(Vec3(0, 1, 0), {{"Door", 20, 1.0f}, {"Engine", 20, 1.0f, true}});
  car.collision->SetDestructMultiplier(1);
  car.collision->SetEngineOff(40, 1);
  GameObject* wheel = GameObject::Create("LooseWheel");
  wheel->GetTransform()->SetPosition(Vec3(0, 1, 4));
  wheel->AddComponent<Rigidbody>()->SetMass(20);
  wheel->GetComponent<Rigidbody>()->SetUseGravity(false);
  wheel->AddComponent<BoxCollider>()->SetSize(Vec3(0.5f));
  wheel->AddComponent<CarPartBase>()->RemoveCondition = {0, 1};
  MakeWall(Vec3(0, 1, 7));  // right behind the wheel: hit within the dead time

  car.body->SetVelocity(Vec3(0, 0, 80 / 3.6f));
  bool hitWheel = false;
  for (int i = 0; i < 30 && !hitWheel; ++i) {
    w.Frames(1, kDt);
    hitWheel = car.collision->IsCollisionApplied();
  }
  ASSERT_TRUE(hitWheel);
  EXPECT_LE(car.collision->CollisionResetTimer(), kDt) << "the dead time started this frame";
  w.Frames(10, kDt);  // on into the wall, 0.2 s later
  EXPECT_EQ(car.Listed().size(), 2u);
  EXPECT_TRUE(car.conditions->IsStarted());
  EXPECT_EQ(car.collision->LastDifference, 0) << "neither impact was judged";
}

TEST(CarCollision, HeadOnAtEqualSpeedsBreaksNothing) {
  TestSupport::World w;
  Time::SetFixedDeltaTime(kDt);
  const std::vector<PartSpec> parts = {{"Door", 10, 1.0f}, {"Engine", 10, 1.0f, true}};
  CrashCar a = MakeCrashCar(Vec3(0, 1, 0), parts);
  CrashCar b = MakeCrashCar(Vec3(0, 1, 8), parts);
  for (CrashCar* c : {&a, &b}) {
    c->collision->SetDestructMultiplier(1);
    c->collision->SetEngineOff(40, 1);
  }
  a.body->SetVelocity(Vec3(0, 0, 60 / 3.6f));
  b.body->SetVelocity(Vec3(0, 0, -60 / 3.6f));
  for (int i = 0; i < 40 && !a.collision->IsCollisionApplied(); ++i) w.Frames(1, kDt);
  ASSERT_TRUE(a.collision->IsCollisionApplied());
  ASSERT_TRUE(b.collision->IsCollisionApplied());
  w.Frames(5, kDt);
  for (CrashCar* c : {&a, &b}) {
    EXPECT_NEAR(c->collision->OtherVelocity, 60, 0.5f) << "the other car's speed before the impact";
    EXPECT_LT(c->collision->LastDifference, 0.5f);
    EXPECT_EQ(c->Listed().size(), 2u);
    EXPECT_TRUE(c->conditions->IsStarted());
  }
}

TEST(CarCollision, APartInstalledOnAnotherCarIsThatCarsBody) {
  TestSupport::World w;
  Time::SetFixedDeltaTime(kDt);
  CrashCar a = MakeCrashCar(Vec3(0, 1, 0), {{"Door", 10, 1.0f}});
  // A standing car whose bumper part sticks out toward the one coming.
  CrashCar b = MakeCrashCar(Vec3(0, 1, 8), {{"Bumper", 10, 1.0f, false, Vec3(0, 0, -1.6f)}});
  a.collision->SetDestructMultiplier(1);
  a.body->SetVelocity(Vec3(0, 0, 80 / 3.6f));
  for (int i = 0; i < 40 && !a.collision->IsCollisionApplied(); ++i) w.Frames(1, kDt);
  ASSERT_TRUE(a.collision->IsCollisionApplied());
  EXPECT_NEAR(a.collision->LastDifference, 80, 1);
  EXPECT_TRUE(a.Listed().empty()) << "the impact was judged";
}

TEST(CarCollision, APartBrokenOffACarThatDrivesOnIsNotFlung) {
  TestSupport::World w;
  Time::SetFixedDeltaTime(kDt);
  // A door on the car's flank, half inside the body as on the real car.
  CrashCar car = MakeCrashCar(Vec3(0, 1, 0), {{"Door", 10, 1.0f, false, Vec3(0.75f, 0, 0)}});
  car.collision->SetDestructMultiplier(1);
  GameObject* crate = GameObject::Create("Crate");  // light: the car drives on through it
  crate->GetTransform()->SetPosition(Vec3(0, 1, 4));
  crate->AddComponent<Rigidbody>()->SetMass(5);
  crate->GetComponent<Rigidbody>()->SetUseGravity(false);
  crate->AddComponent<BoxCollider>()->SetSize(Vec3(0.5f));
  car.body->SetVelocity(Vec3(0, 0, 80 / 3.6f));
  for (int i = 0; i < 40 && !car.collision->IsCollisionApplied(); ++i) w.Frames(1, kDt);
  ASSERT_TRUE(car.collision->IsCollisionApplied());
  Rigidbody* door = car.installed[0]->GetBody();
  ASSERT_NE(door, nullptr);
  float fastest = 0;
  for (int i = 0; i < 25; ++i) {
    w.Frames(1, kDt);
    fastest = std::max(fastest, glm::length(door->Velocity()));
  }
  // It drops behind as the car goes on (it was freed at rest, half inside the body).
  EXPECT_LT(fastest, 10.0f) << "the door was flung off the car";
  EXPECT_GT(car.body->Velocity().z, 20.0f);
}

TEST(CarCollision, AListedPartThatCannotComeOffIsPassedOver) {
  TestSupport::World w;
  CrashCar car = MakeCrashCar(Vec3(0, 1, 0), {{"Door", 10, 1.0f}});
  // Listed without a slot (content error): freeing it does nothing and it stays listed.
  GameObject* stray = GameObject::Create("Stray");
  auto* part = stray->AddComponent<CarPartBase>();
  part->RemoveCondition = {0, 1};
  car.parts->AddPart(part);
  ASSERT_EQ(car.Listed(), (std::vector<std::string>{"Door", "Stray"}));
  car.collision->SetDestructMultiplier(1);
  car.collision->Velocity = 80;
  car.collision->ApplyImpact(0, false);
  EXPECT_EQ(car.Listed(), (std::vector<std::string>{"Stray"}));
}

}  // namespace
}  // namespace VehicleTests

// The distance freeze and the upright recovery on a car built in code, with a
// real segment streamer for the cells and its static segment events.

#include "engine/core/Log.h"
#include "game/input/PlayerInput.h"
#include "game/player/FPSController.h"
#include "game/vehicle/CarRotationFix.h"
#include "game/world/SegmentSpawner.h"
#include "tests/vehicle/VehicleFixture.h"

namespace VehicleTests {
namespace {

class CarRotationFixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeRegistry();
    MakeGround();
    spawner = GameObject::Create("Spawner")->AddComponent<SegmentSpawner>();
    player = GameObject::Create("Player")->AddComponent<FPSController>();
    input = GameObject::Create("PlayerInput")->AddComponent<PlayerInput>();
    PlacePlayer(Vec3(3, 1, 0));
  }
  void PlacePlayer(const Vec3& p) { player->GetTransform()->SetPosition(p); }
  // A car whose cell has (or has not) a live segment when it is created.
  Car MakeFixedCar(const Vec3& position, float fixDuration) {
    Car car = MakeCar({.conditions = kAllWheels, .physics = true, .position = position});
    car.root->SetActive(false);
    fix = car.root->AddComponent<CarRotationFix>();
    fix->_fixDuration = fixDuration;
    car.root->SetActive(true);
    return car;
  }
  // A segment instance of the given cell, announced as the streamer does.
  void AnnounceSegment(IVec2 cell) {
    Segment* s = GameObject::Create("Segment")->AddComponent<Segment>();
    s->GridPos = cell;
    SegmentSpawner::OnSegmentLoaded.Invoke(s);
  }
  static float Roll(const Car& car) {
    return Math::DeltaAngle(0, Math::EulerAngles(car.root->GetTransform()->Rotation()).z);
  }
  static float Heading(const Car& car) { return Math::EulerAngles(car.root->GetTransform()->Rotation()).y; }

  TestSupport::World w;
  SegmentSpawner* spawner = nullptr;
  FPSController* player = nullptr;
  PlayerInput* input = nullptr;
  CarRotationFix* fix = nullptr;
};

TEST_F(CarRotationFixTest, FreezesStrictlyBeyondTwentyFiveMetresAndThawsWhenThePlayerReturns) {
  Car car = MakeFixedCar(Vec3(0, 0.95f, 0), 0.5f);
  w.Frames(60);
  LogCapture log;
  struct Case {
    float distance;
    bool frozen;
  };
  for (const Case& c : {Case{25.0f, false}, Case{25.05f, true}, Case{40.0f, true}, Case{10.0f, false}}) {
    const Vec3 at = car.root->GetTransform()->Position();
    if (c.frozen) car.body->SetVelocity(Vec3(0, 0.1f, 0));  // the freeze must zero it
    PlacePlayer(Vec3(at.x + c.distance, at.y, at.z));
    w.Frames(1);
    EXPECT_EQ(car.body->IsKinematic(), c.frozen) << c.distance;
    EXPECT_EQ(car.body->Enabled(), !c.frozen) << c.distance << ": a frozen body leaves the simulation";
    if (c.frozen) {
      EXPECT_EQ(glm::length(car.body->Velocity()), 0) << c.distance;
      EXPECT_EQ(glm::length(car.body->AngularVelocity()), 0) << c.distance;
    }
  }
  // One freeze (25.05 then 40 m: already frozen, no second line) and one thaw.
  EXPECT_EQ(log.Count("[CarRotationFix] Player too far, freezing"), 1);
  EXPECT_EQ(log.Count("[CarRotationFix] Player near, unfreezing"), 1);

  // A frozen car stays where it was: no gravity, no wheels.
  PlacePlayer(Vec3(200, 1, 0));
  w.Frames(1);
  const Vec3 frozenAt = car.root->GetTransform()->Position();
  w.Frames(100);
  EXPECT_LT(glm::distance(car.root->GetTransform()->Position(), frozenAt), 1e-4f);
}

TEST_F(CarRotationFixTest, ACarOnItsSideComesBackUprightWithItsHeadingAfterTheDuration) {
  Car car = MakeFixedCar(Vec3(0, 0.95f, 0), 0.5f);
  AnnounceSegment(IVec2(0, 0));  // the car's cell streams in: recovery allowed
  w.Frames(30);

  car.body->SetRotation(Math::Euler(0, 40, 95));
  w.Frames(1);
  ASSERT_TRUE(fix->IsFixing()) << "up points below the horizon at 95 degrees of roll";
  int frames = 1;
  while (fix->IsFixing() && frames < 200) {
    w.Frames(1);
    ++frames;
  }
  EXPECT_NEAR(frames, 26, 2) << "0.5 s at 0.02 s a frame";
  EXPECT_GT(glm::dot(car.root->GetTransform()->Up(), Math::kUp), 0.95f);
  EXPECT_NEAR(Math::DeltaAngle(Heading(car), 40), 0, 3.0f);
  w.Frames(100);
  EXPECT_GT(glm::dot(car.root->GetTransform()->Up(), Math::kUp), 0.99f) << "it settles on its wheels";
  EXPECT_NEAR(Roll(car), 0, 2.0f);
}

TEST_F(CarRotationFixTest, NoRecoveryWithoutTheSegmentUnderTheCarAndAtOnceWhenItStreamsIn) {
  Car car = MakeFixedCar(Vec3(0, 0.95f, 0), 0);
  EXPECT_FALSE(fix->AutoFixEnabled()) << "restored into a cell the streamer has not created";
  w.Frames(30);
  car.body->SetRotation(Math::Euler(0, 0, 180));
  w.Frames(20);
  EXPECT_FALSE(fix->IsFixing());
  EXPECT_LT(glm::dot(car.root->GetTransform()->Up(), Math::kUp), 0) << "still capsized";

  AnnounceSegment(IVec2(1, 0));  // another cell: nothing
  EXPECT_FALSE(fix->AutoFixEnabled());
  AnnounceSegment(IVec2(0, 0));
  EXPECT_TRUE(fix->AutoFixEnabled());
  EXPECT_TRUE(fix->IsFixing()) << "recovery starts at once, in the same frame";
  EXPECT_EQ(fix->_fixDuration, 0.01f) << "a zero duration is raised to 0.01 s";
  w.Frames(2);
  EXPECT_FALSE(fix->IsFixing());
  EXPECT_GT(glm::dot(car.root->GetTransform()->Up(), Math::kUp), 0.95f);

  // Unloading the car's cell disables recovery again.
  SegmentSpawner::OnSegmentUnloaded.Invoke(IVec2(0, 0));
  EXPECT_FALSE(fix->AutoFixEnabled());
  car.body->SetRotation(Math::Euler(0, 0, 170));
  w.Frames(5);
  EXPECT_FALSE(fix->IsFixing());
}

}  // namespace
}  // namespace VehicleTests

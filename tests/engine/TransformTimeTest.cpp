// Transform hierarchy poses and the fixed-step clock.
#include <gtest/gtest.h>

#include "tests/support/Recorder.h"

using namespace Engine;

// Compares component by component, with no wrapping of angles: 350 and -10 count as different.
static void ExpectNear(const Vec3& a, const Vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST(Transform, WorldPoseFollowsParentsAndReparentingKeepsItByDefault) {
  TestSupport::World w;
  auto* parent = w.Make("parent")->GetTransform();
  auto* child = w.Make("child")->GetTransform();
  parent->SetPosition({0, 0, 10});
  parent->SetEulerAngles({0, 90, 0});
  parent->SetLocalScale({2, 2, 2});
  // Passing false keeps the local values instead of the world pose, so the child takes on the
  // parent's scale and rotation.
  child->SetParent(parent, false);
  child->SetLocalPosition({0, 0, 1});
  // Traced: local (0, 0, 1) is scaled to (0, 0, 2), turned by 90 degrees to (2, 0, 0), and moved
  // by the parent's (0, 0, 10) to (2, 0, 10).
  ExpectNear(child->Position(), {2, 0, 10});  // local forward of a yawed parent is world +X
  ExpectNear(child->Forward(), {1, 0, 0});
  ExpectNear(parent->InverseTransformPoint(child->Position()), {0, 0, 1});

  // Version lets a caller detect a changed world pose without comparing poses. It must change even
  // though nothing was set on the child itself.
  const uint32_t before = child->Version();
  parent->SetPosition({0, 0, 0});
  EXPECT_NE(child->Version(), before) << "a parent move changes the child's world pose";

  const Vec3 world = child->Position();
  child->SetParent(nullptr);
  ExpectNear(child->Position(), world);
  // The child had a world scale of 2 only through its parent. Once detached it must carry that
  // scale itself.
  ExpectNear(child->LossyScale(), {2, 2, 2});

  auto* grand = w.Make("grand")->GetTransform();
  grand->SetParent(child);
  LogCapture log;
  child->SetParent(grand);  // a cycle is refused
  // The refused call leaves the hierarchy as it was: child remains a root and grand is still below
  // it.
  EXPECT_EQ(child->Parent(), nullptr);
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
  EXPECT_EQ(child->Find("grand"), grand);
}

TEST(Transform, EulerAnglesRoundTrip) {
  // The 350 and 270 degree cases require results from 0 up to 360 and not negative equivalents.
  // The 80 degree pitch comes close to 90, where Euler angles become ambiguous.
  for (Vec3 e : {Vec3(10, 20, 30), Vec3(350, 45, 0), Vec3(0, 270, 5), Vec3(80, 0, 0)}) {
    const Vec3 back = Math::EulerAngles(Math::Euler(e));
    ExpectNear(back, e);
  }
}

// The expected counts follow from a step of 0.02 s. The first tick of 0.05 gives two steps and
// leaves 0.01 in the accumulator.
TEST(Time, FixedStepsFollowTheAccumulatorTheScaleAndTheCap) {
  TestSupport::World w;
  struct Counter : Component {
    RW_COMPONENT(Counter)
   public:
    int steps = 0;

   protected:
    void FixedUpdate() override { ++steps; }
  };
  auto* c = w.Make("c")->AddComponent<Counter>();
  w.runtime.Tick(0.05f);  // Start happens before the first step
  EXPECT_EQ(c->steps, 2);
  w.runtime.Tick(0.05f);  // 0.01 carried over
  // 0.01 + 0.05 = 0.06 gives three more steps, five in all, and leaves nothing over.
  EXPECT_EQ(c->steps, 5);
  Time::SetTimeScale(0);
  w.runtime.Tick(1.0f);
  EXPECT_EQ(c->steps, 5);
  EXPECT_EQ(Time::DeltaTime(), 0.0f);
  // The unscaled delta reports the full second: neither the time scale nor the limit on long
  // frames applies to it.
  EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 1.0f);
  Time::SetTimeScale(1);
  w.runtime.Tick(5.0f);  // a long hitch feeds at most a third of a second
  // A third of a second holds 16 whole steps of 0.02, since 0.333 / 0.02 is about 16.7.
  EXPECT_EQ(c->steps, 5 + 16);
  Time::SetTimeScale(-1);
  // A negative scale is refused and the previous value of 1 stays.
  EXPECT_EQ(Time::TimeScale(), 1.0f);
}

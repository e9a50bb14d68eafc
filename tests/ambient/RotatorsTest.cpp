// Fans and turbines turn a fixed step per frame; the rotation utility turns at
// a rate per second of game time, scaled by one random factor per copy.

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "game/ambient/AirConFanRotate.h"
#include "game/ambient/CRotationUtility.h"
#include "game/ambient/WindTurbineRotate.h"
#include "tests/support/Recorder.h"

namespace AmbientTests {
namespace {

using namespace Engine;
using namespace Rustwind;

// The angle turned from `from` to `to` about a local axis, in degrees.
float TurnedAbout(const Quat& from, const Quat& to, const Vec3& axis) {
  const Quat d = glm::inverse(from) * to;
  const float angle = glm::degrees(glm::angle(d));
  const Vec3 a = glm::length(Vec3(d.x, d.y, d.z)) > 1e-6f ? glm::normalize(Vec3(d.x, d.y, d.z)) : axis;
  return glm::dot(a, axis) >= 0 ? angle : -angle;
}

TEST(FrameRotators, TurnTheirSpeedEachFrameAboutTheirOwnAxisSoTheRateFollowsTheFrameRate) {
  struct Case {
    int fps;
    float degreesPerSecond;
  };
  for (const Case c : {Case{30, 30}, Case{60, 60}}) {
    TestSupport::World w;
    GameObject* fanGo = w.Make("Fan");
    // Tilted on its mount: the spin is about its own axis, not the world's.
    fanGo->GetTransform()->SetRotation(Math::Euler(0, 90, 20));
    auto* fan = fanGo->AddComponent<AirConFanRotate>();
    GameObject* turbineGo = w.Make("Turbine");
    turbineGo->GetTransform()->SetRotation(Math::Euler(0, -35, 0));
    auto* turbine = turbineGo->AddComponent<WindTurbineRotate>();
    EXPECT_FLOAT_EQ(fan->speed, 1);
    EXPECT_FLOAT_EQ(turbine->speed, 1);
    w.Frames(1, 1.0f / c.fps);  // Start
    const Quat fan0 = fanGo->GetTransform()->Rotation();
    const Quat turbine0 = turbineGo->GetTransform()->Rotation();
    // 0.5 s: a turn well under half a circle, so the measured angle is unambiguous.
    w.Frames(c.fps / 2, 1.0f / c.fps);
    EXPECT_NEAR(TurnedAbout(fan0, fanGo->GetTransform()->Rotation(), Math::kForward), c.degreesPerSecond / 2, 0.05f)
        << c.fps << " fps";
    EXPECT_NEAR(TurnedAbout(turbine0, turbineGo->GetTransform()->Rotation(), Math::kRight), c.degreesPerSecond / 2,
                0.05f)
        << c.fps << " fps";
  }
}

TEST(RotationUtility, SpinsAtExactlyItsRateWithTheDefaultRangeAndStopsWhilePaused) {
  TestSupport::World w;
  GameObject* go = w.Make("Sign");
  go->SetActive(false);
  auto* sign = go->AddComponent<CRotationUtility>();
  sign->RotationSpeed = Vec3(0, 45, 0);
  go->SetActive(true);
  EXPECT_EQ(sign->RotationSpeed, Vec3(0, 45, 0)) << "a factor of exactly 1";
  w.Frames(1);
  Quat q0 = go->GetTransform()->LocalRotation();
  w.Frames(100);  // 2 s at 0.02 s
  EXPECT_NEAR(TurnedAbout(q0, go->GetTransform()->LocalRotation(), Math::kUp), 90, 0.05f);

  Time::SetTimeScale(0);
  q0 = go->GetTransform()->LocalRotation();
  w.Frames(100);
  Time::SetTimeScale(1);
  EXPECT_NEAR(TurnedAbout(q0, go->GetTransform()->LocalRotation(), Math::kUp), 0, 1e-4f) << "paused";
}

}  // namespace
}  // namespace AmbientTests

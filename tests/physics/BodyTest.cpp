// Rigid bodies: drag, force modes, gravity, kinematic bodies, teleports,
// interpolation, centre of mass, constraints and sleeping.
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestSupport.h"

using namespace Engine;
using namespace PhysicsTest;

TEST(PhysicsBodies, DragScalesVelocityByOneOverOnePlusDragDtEachStep) {
  for (float drag : {0.0f, 1.0f, 5.0f, 100.0f}) {
    Runtime rt;
    Rigidbody* rb = Box({0, 10, 0});
    rb->SetUseGravity(false);
    rb->SetDrag(drag);
    rb->SetAngularDrag(drag);
    rb->SetVelocity({10, 0, 0});
    rb->SetAngularVelocity({0, 2, 0});
    Steps(rt, 1);
    EXPECT_NEAR(rb->Velocity().x, 10 / (1 + drag * kDt), 1e-4f) << "drag " << drag;
    Steps(rt, 49);
    const float k = std::pow(1 / (1 + drag * kDt), 50.0f);
    EXPECT_NEAR(rb->Velocity().x, 10 * k, 1e-3f) << "drag " << drag;
    EXPECT_NEAR(rb->AngularVelocity().y, 2 * k, 1e-3f) << "drag " << drag;
  }
}

TEST(PhysicsBodies, ForceModesChangeVelocityByTheirOwnRule) {
  struct Case {
    ForceMode mode;
    float expectedDv;  // for a push of 10 on a 2 kg body over one 0.02 s step
  } cases[] = {
      {ForceMode::Force, 10.0f / 2 * kDt},
      {ForceMode::Acceleration, 10.0f * kDt},
      {ForceMode::Impulse, 10.0f / 2},
      {ForceMode::VelocityChange, 10.0f},
  };
  for (const Case& c : cases) {
    Runtime rt;
    Rigidbody* rb = Box({0, 10, 0}, {1, 1, 1}, 2);
    rb->SetUseGravity(false);
    Steps(rt, 1);
    rb->AddForce({10, 0, 0}, c.mode);
    Steps(rt, 1);
    EXPECT_NEAR(rb->Velocity().x, c.expectedDv, 1e-4f) << static_cast<int>(c.mode);
    Steps(rt, 1);  // continuous forces last one step only
    EXPECT_NEAR(rb->Velocity().x, c.expectedDv, 1e-4f) << static_cast<int>(c.mode);
  }
}

TEST(PhysicsBodies, FallsUnderGravityUnlessSwitchedOff) {
  Runtime rt;
  Rigidbody* falling = Box({0, 100, 0});
  Rigidbody* floating = Box({5, 100, 0});
  floating->SetUseGravity(false);
  Steps(rt, 50);
  // Semi-implicit Euler at 50 Hz: 9.81 · 0.02² · (50·51/2) = 5.00 m.
  EXPECT_NEAR(100 - falling->GetTransform()->Position().y, 5.0f, 0.02f);
  EXPECT_NEAR(falling->Velocity().y, -9.81f, 0.01f);
  EXPECT_FLOAT_EQ(floating->GetTransform()->Position().y, 100.0f);
}

TEST(PhysicsBodies, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
  Runtime rt;
  Ground();
  Rigidbody* pusher = Box({-3, 0.5f, 0}, {1, 1, 1}, 1, "Pusher");
  pusher->SetIsKinematic(true);
  Rigidbody* crate = Box({0, 0.5f, 0}, {1, 1, 1}, 1, "Crate");
  Steps(rt, 5);
  for (int i = 0; i < 100; ++i) {
    pusher->GetTransform()->Translate({0.05f, 0, 0});  // 2.5 m/s
    Physics::Raycast({0, 5, 0}, {0, -1, 0});           // a query between the move and the step changes nothing
    rt.Tick(kDt);
  }
  // The pusher went exactly where its transform was put, unmoved by gravity or the crate.
  EXPECT_NEAR(pusher->GetTransform()->Position().x, 2.0f, 1e-4f);
  EXPECT_NEAR(pusher->GetTransform()->Position().y, 0.5f, 1e-4f);
  EXPECT_GT(crate->GetTransform()->Position().x, 2.5f);

  // MovePosition moves a kinematic body during the next step and writes its transform.
  pusher->MovePosition({2, 3, 0});
  Steps(rt, 1);
  EXPECT_NEAR(pusher->GetTransform()->Position().y, 3.0f, 1e-4f);
}

TEST(PhysicsBodies, SettingTheTransformTeleportsAndKeepsVelocity) {
  Runtime rt;
  Rigidbody* rb = Box({0, 10, 0});
  rb->SetUseGravity(false);
  rb->SetVelocity({1, 0, 0});
  Steps(rt, 10);
  rb->GetTransform()->SetPosition({50, 20, 0});
  Steps(rt, 1);
  EXPECT_NEAR(rb->Position().x, 50.02f, 1e-3f);
  EXPECT_NEAR(rb->Position().y, 20.0f, 1e-4f);
  EXPECT_NEAR(rb->Velocity().x, 1.0f, 1e-4f);
}

TEST(PhysicsBodies, DynamicMovePositionArrivesAndKeepsItsOwnVelocity) {
  Runtime rt;
  Rigidbody* rb = Box({0, 10, 0});
  Steps(rt, 1);
  const float vy = rb->Velocity().y;
  rb->MovePosition({1, 10, 0});
  Physics::SyncTransforms();  // keeps the request for the step
  Steps(rt, 1);
  EXPECT_NEAR(rb->Position().x, 1.0f, 1e-3f);
  EXPECT_NEAR(rb->Position().y, 10.0f, 1e-3f);
  EXPECT_NEAR(rb->Velocity().x, 0.0f, 1e-3f);
  EXPECT_NEAR(rb->Velocity().y, vy - 9.81f * kDt, 1e-3f);
}

TEST(PhysicsBodies, InterpolationShowsAPoseBetweenSteps) {
  Runtime rt;
  Rigidbody* rb = Box({0, 10, 0});
  rb->SetUseGravity(false);
  rb->SetInterpolation(RigidbodyInterpolation::Interpolate);
  rb->SetVelocity({10, 0, 0});
  Steps(rt, 2);         // poses at 0.2 and 0.4
  rt.Tick(kDt * 0.5f);  // no step: half way from the previous to the current pose
  EXPECT_NEAR(rb->GetTransform()->Position().x, 0.3f, 1e-3f);
  EXPECT_NEAR(rb->Position().x, 0.4f, 1e-3f);
  rt.Tick(kDt * 0.5f);  // a step: 0.4 -> 0.6, accumulator empty
  EXPECT_NEAR(rb->GetTransform()->Position().x, 0.4f, 1e-3f);
}

TEST(PhysicsBodies, CentreOfMassFollowsCollidersUntilSet) {
  Runtime rt;
  auto* o = GameObject::Create("Body");
  o->AddComponent<BoxCollider>()->SetCenter({2, 0, 0});
  auto* rb = o->AddComponent<Rigidbody>();
  rb->SetUseGravity(false);
  Steps(rt, 1);
  EXPECT_NEAR(rb->CenterOfMass().x, 2.0f, 1e-4f);
  // A push through the centre of mass does not turn the body.
  rb->AddForceAtPosition({0, 0, 10}, {2, 0, 0}, ForceMode::Impulse);
  Steps(rt, 1);
  EXPECT_NEAR(glm::length(rb->AngularVelocity()), 0.0f, 1e-4f);
  rb->SetCenterOfMass({0, 0, 0});
  rb->SetVelocity({0, 0, 0});
  rb->AddForceAtPosition({0, 0, 10}, {2, 0, 0}, ForceMode::Impulse);
  Steps(rt, 1);
  EXPECT_GT(glm::length(rb->AngularVelocity()), 0.1f);
  // Point velocity is v + w x r about the centre of mass.
  rb->SetVelocity({1, 0, 0});
  rb->SetAngularVelocity({0, 1, 0});
  const Vec3 com = rb->WorldCenterOfMass();
  const Vec3 pv = rb->GetPointVelocity(com + Vec3(0, 0, 1));
  EXPECT_NEAR(pv.x, 1 + 1, 1e-4f);  // (0,1,0) x (0,0,1) = (1,0,0)
  EXPECT_NEAR(pv.z, 0.0f, 1e-4f);
}

TEST(PhysicsBodies, FrozenRotationNeverTips) {
  for (bool frozen : {false, true}) {
    Runtime rt;
    Ground();
    Rigidbody* rb = Box({0, 1.0f, 0}, {0.6f, 2, 0.6f}, 80);
    rb->SetFreezeRotation(frozen);
    Steps(rt, 20);
    for (int i = 0; i < 10; ++i) {
      rb->AddForceAtPosition({400, 0, 0}, rb->GetTransform()->Position() + Vec3(0, 0.9f, 0));
      Steps(rt, 1);
    }
    Steps(rt, 100);
    const float tilt = Math::Angle(rb->GetTransform()->Rotation(), Math::Identity());
    if (frozen) EXPECT_LT(tilt, 0.01f);
    else EXPECT_GT(tilt, 10.0f);
  }
}

TEST(PhysicsBodies, RestingBodiesFallAsleepAndWakeOnForce) {
  Runtime rt;
  Ground();
  Rigidbody* rb = Box({0, 0.5f, 0});
  Steps(rt, 200);
  EXPECT_TRUE(rb->IsSleeping());
  rb->AddForce({0, 100, 0});
  EXPECT_FALSE(rb->IsSleeping());
  Steps(rt, 1);
  EXPECT_GT(rb->Velocity().y, 0.0f);
  rb->Sleep();
  EXPECT_TRUE(rb->IsSleeping());
  rb->WakeUp();
  EXPECT_FALSE(rb->IsSleeping());
}

TEST(PhysicsBodies, TurningAnInterpolatedBodyKeepsItsSimulatedPosition) {
  // A walking player turns its own transform every step while interpolated.
  Runtime rt;
  Rigidbody* rb = Box({0, 10, 0});
  rb->SetUseGravity(false);
  rb->SetInterpolation(RigidbodyInterpolation::Interpolate);
  rb->SetVelocity({10, 0, 0});
  for (int i = 0; i < 50; ++i) {
    rt.Tick(kDt * 0.5f);  // two frames a step: the transform shows a pose half a step behind
    rb->GetTransform()->SetRotation(Math::Euler(0, static_cast<float>(i), 0));
  }
  EXPECT_NEAR(rb->Position().x, 10 * 25 * kDt, 1e-3f) << "not pulled back to the shown pose";
  EXPECT_NEAR(Math::EulerAngles(rb->Rotation()).y, 48.0f, 0.5f);
  // Moving it for real still teleports.
  rb->GetTransform()->SetPosition({0, 10, 0});
  Steps(rt, 1);
  EXPECT_NEAR(rb->Position().x, 10 * kDt, 1e-3f);
}

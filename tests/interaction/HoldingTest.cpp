// The carried body: where it settles, how fast it may move, how it is thrown.
#include "tests/interaction/InteractionFixture.h"

namespace InteractionTests {
namespace {

struct Carry {
  InteractionWorld s;
  Rigidbody* body = nullptr;
  explicit Carry(Vec3 start = Vec3(0, 0, 1)) {
    GameObject* go = s.w.Make("ball");
    go->GetTransform()->SetPosition(start);
    go->AddComponent<BoxCollider>()->SetSize(Vec3(0.3f));
    body = go->AddComponent<Rigidbody>();
    body->SetDrag(0.5f);
    s.holding->UpdateHold({0.2f, Vec3(0, 0, 3)});
    s.holding->SetHold(body);
  }
};

TEST(Holding, SettlesInFrontOfTheCameraNoFasterThanTheLimitAndTrailsATurn) {
  Carry c(Vec3(0, 0, 40));  // far out: the approach runs into the speed limit
  EXPECT_FLOAT_EQ(c.body->Drag(), HoldingInteraction::kHoldDrag);
  float fastest = 0;
  Vec3 last = c.body->Position();
  for (int i = 0; i < 150; ++i) {
    c.s.Frame();
    fastest = std::max(fastest, glm::length(c.body->Position() - last) / kDt);
    last = c.body->Position();
  }
  EXPECT_LE(fastest, 30.0f * 1.01f);
  EXPECT_GT(fastest, 25.0f);
  EXPECT_NEAR(glm::distance(c.body->Position(), Vec3(0, 0, 3)), 0, 0.01f);

  // A quick quarter turn to the right: the body lags behind, then catches up.
  c.s.camera->GetTransform()->SetRotation(Math::AngleAxis(90, Math::kUp));
  c.s.Frames(2);
  EXPECT_GT(glm::distance(c.body->Position(), Vec3(3, 0, 0)), 1.0f);
  c.s.Frames(100);
  EXPECT_NEAR(glm::distance(c.body->Position(), Vec3(3, 0, 0)), 0, 0.01f);
}

TEST(Holding, ReleaseThrowsAtTwiceTheHoldPointSpeedCappedAtTen) {
  struct Case {
    float cameraSpeed, throwSpeed;
  };
  for (const Case k : {Case{0, 0}, Case{2, 4}, Case{8, 10}}) {
    SCOPED_TRACE(k.cameraSpeed);
    Carry c(Vec3(0, 0, 3));
    Transform* cam = c.s.camera->GetTransform();
    for (int i = 0; i < 150; ++i) {  // walking sideways long enough for the body to keep pace
      cam->SetPosition(cam->Position() + Vec3(k.cameraSpeed * kDt, 0, 0));
      c.s.Frame();
    }
    c.s.holding->ResetHold();
    EXPECT_NEAR(glm::length(c.body->Velocity()), k.throwSpeed, 0.05f);
    if (k.throwSpeed > 0) {
      EXPECT_GT(c.body->Velocity().x, 0);
    }
    EXPECT_FLOAT_EQ(c.body->Drag(), 0);
    EXPECT_FALSE(c.s.holding->IsHolding());
  }
}

TEST(Holding, ADestroyedBodyEndsTheCarrySilently) {
  Carry c;
  c.s.Frames(3);
  Destroy(c.body->GetGameObject());
  c.s.Frames(2);
  EXPECT_FALSE(c.s.holding->IsHolding());
  c.s.holding->ResetHold();  // nothing left to throw
  EXPECT_EQ(c.s.log.CountLevel(LogLevel::Error), 0);
}

TEST(Holding, ARotationRequestLastsOnlyForItsCarry) {
  Carry c;
  const Quat look = Math::AngleAxis(90, Math::kUp);
  c.s.holding->UpdateRotation(look);
  c.s.Frames(3);
  EXPECT_LT(Math::Angle(c.body->Rotation(), look), 0.5f);
  c.s.holding->ResetHold();
  EXPECT_FALSE(c.s.holding->IsRotating());

  // The next body carried keeps its own orientation.
  GameObject* box = c.s.w.Make("box");
  box->GetTransform()->SetPosition(Vec3(0, 0, 2));
  box->AddComponent<BoxCollider>()->SetSize(Vec3(0.3f));
  auto* next = box->AddComponent<Rigidbody>();
  next->SetUseGravity(false);
  next->SetAngularDrag(100);
  c.s.holding->SetHold(next);
  c.s.Frames(3);
  EXPECT_LT(Math::Angle(next->Rotation(), Math::Identity()), 0.5f);
}

}  // namespace
}  // namespace InteractionTests

// The player's right hand reaches for what he carries and lets go with it.

#include "game/player/FPSController.h"
#include "game/player/Hand.h"
#include "tests/interaction/InteractionFixture.h"

namespace InteractionTests {
namespace {

// A player standing at the camera with two hands on its shoulders.
Hand* MakePlayerWithHands(InteractionWorld& s) {
  GameObject* body = s.w.Make("Player");
  body->SetActive(false);
  Hand* hands[2] = {};
  for (int i = 0; i < 2; ++i) {
    GameObject* shoulder = s.w.Make(i == 0 ? "Hand L" : "Hand R", body);
    shoulder->GetTransform()->SetLocalPosition(Vec3(i == 0 ? -0.2f : 0.2f, -0.3f, 0));
    s.w.Make("Arm", shoulder);
    hands[i] = shoulder->AddComponent<Hand>();
  }
  body->AddComponent<FPSController>()->SetHands(hands[0], hands[1]);
  body->SetActive(true);
  return hands[1];
}

Vec3 ArmEnd(const Hand* hand) {
  const Transform* arm = hand->Arm();
  return arm->Position() + arm->Forward() * (arm->LocalScale().z * 0.5f);
}

TEST(HandReach, TheRightHandReachesForTheCarriedObjectFollowsItAndIsPutAwayWithIt) {
  InteractionWorld s;
  Hand* right = MakePlayerWithHands(s);
  GameObject* crate = s.Box("crate", 5.5f);  // carried in to 3 m
  crate->AddComponent<Rigidbody>()->SetUseGravity(false);
  auto* holdable = crate->AddComponent<HoldableObject>();
  s.Frames(2);
  EXPECT_FALSE(right->IsShown()) << "aiming alone does not reach";

  const Vec3 picked = holdable->PointTarget()->Position();
  s.PressF();
  ASSERT_TRUE(s.holding->IsHolding());
  EXPECT_TRUE(right->IsShown());
  s.Frames(30);  // carried toward the hold point: the hand follows it
  EXPECT_EQ(right->TargetTransform(), holdable->PointTarget());
  EXPECT_GT(glm::distance(holdable->PointTarget()->Position(), picked), 0.1f) << "the crate moved";
  EXPECT_NEAR(glm::distance(ArmEnd(right), holdable->PointTarget()->Position()), 0, 0.01f);

  s.PressF();  // dropped
  EXPECT_FALSE(s.holding->IsHolding());
  EXPECT_FALSE(right->IsShown()) << "on foot the hand is put away";
}

TEST(HandReach, AClickDoesNotUseTheHand) {
  InteractionWorld s;
  Hand* right = MakePlayerWithHands(s);
  GameObject* button = s.Box("button", 2);
  auto* clickable = button->AddComponent<CountingClickable>();
  s.Frames(2);
  s.input.PrimaryPointer.IsClicked = true;
  s.Frame();
  s.Frames(2);
  EXPECT_EQ(clickable->clicks, 1);
  EXPECT_FALSE(right->IsShown());
}

}  // namespace
}  // namespace InteractionTests

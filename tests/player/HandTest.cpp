// The player's arms: stretched from the shoulder to their target, on the
// steering wheel while seated, hidden on foot.

#include "engine/render/MeshRenderer.h"
#include "game/player/Hand.h"
#include "game/vehicle/CarControllerV2.h"
#include "game/vehicle/CarInteractable.h"
#include "tests/player/PlayerFixture.h"

namespace PlayerTests {
namespace {

class HandTest : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    player = MakePlayer(false);
    left = MakeHand("Hand L", Vec3(-0.2f, -0.3f, 0));
    right = MakeHand("Hand R", Vec3(0.2f, -0.3f, 0));
    player->SetHands(left, right);
  }

  // A shoulder under the camera with its arm as first child.
  Hand* MakeHand(const char* name, Vec3 shoulder) {
    GameObject* go = GameObject::Create(name);
    go->SetActive(false);
    go->GetTransform()->SetParent(player->Camera()->GetTransform(), false);
    go->GetTransform()->SetLocalPosition(shoulder);
    GameObject* arm = GameObject::Create("Arm");
    arm->GetTransform()->SetParent(go->GetTransform(), false);
    GameObject* sleeve = GameObject::Create("Sleeve");
    sleeve->GetTransform()->SetParent(arm->GetTransform(), false);
    sleeve->AddComponent<MeshRenderer>();
    auto* hand = go->AddComponent<Hand>();
    go->SetActive(true);
    return hand;
  }

  // A car with a driver's seat and a steering wheel gripped at 10 and 2 o'clock.
  CarInteractable* MakeCar() {
    GameObject* root = GameObject::Create("Car");
    root->SetActive(false);
    root->GetTransform()->SetPosition(Vec3(10, 0, 0));
    auto* car = root->AddComponent<CarControllerV2>();
    auto child = [](GameObject* parent, const char* name, Vec3 at) {
      GameObject* go = GameObject::Create(name);
      go->GetTransform()->SetParent(parent->GetTransform(), false);
      go->GetTransform()->SetLocalPosition(at);
      return go;
    };
    GameObject* seat = child(root, "Seat", Vec3(-0.4f, 0, -0.3f));
    GameObject* wheel = child(root, "SteeringWheel", Vec3(-0.4f, 0.5f, 0.3f));
    car->VisualSteering().HandLTarget = child(wheel, "HandL", Vec3(-0.12f, 0.12f, 0))->GetTransform();
    car->VisualSteering().HandRTarget = child(wheel, "HandR", Vec3(0.12f, 0.12f, 0))->GetTransform();
    auto* s = seat->AddComponent<CarInteractable>();
    s->MutableInfo().SeatPlacement = seat->GetTransform();
    s->MutableInfo().QuitPlacement = child(root, "Quit", Vec3(-2.5f, 0, 0))->GetTransform();
    root->SetActive(true);
    return s;
  }
  Transform* Grip(CarInteractable* seat, bool leftSide) const {
    const SteeringVisualSettings& wheel = seat->Car()->SVisualSettings();
    return leftSide ? wheel.HandLTarget.Get() : wheel.HandRTarget.Get();
  }
  // Where the far end of the stretched arm is drawn.
  static Vec3 ArmEnd(const Hand* hand) {
    const Transform* arm = hand->Arm();
    return arm->Position() + arm->Forward() * (arm->LocalScale().z * 0.5f);
  }

  FPSController* player = nullptr;
  Hand* left = nullptr;
  Hand* right = nullptr;
};

TEST_F(HandTest, StartsHiddenInWorldSpaceAndStretchesFromTheShoulderToItsTarget) {
  ASSERT_NE(right->Arm(), nullptr);
  EXPECT_EQ(right->Arm()->Parent(), nullptr) << "the arm is placed in world space";
  EXPECT_FALSE(right->IsShown());
  EXPECT_FALSE(left->IsShown());

  right->Show();
  const Vec3 shoulder = right->GetTransform()->Position();
  struct Case {
    const char* name;
    Vec3 offset;  ///< target minus shoulder
  } cases[] = {
      {"0.8 m ahead", {0, 0, 0.8f}},
      {"down and to the side", {0.3f, -0.4f, 0.5f}},
      {"behind", {0, 0, -1.2f}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    right->SetTarget(shoulder + k.offset);
    w.Frames(1);
    const Transform* arm = right->Arm();
    const float length = glm::length(k.offset);
    EXPECT_NEAR(glm::distance(arm->Position(), shoulder + k.offset * 0.5f), 0, 1e-4f) << "centred between";
    EXPECT_NEAR(arm->LocalScale().x, 0.5f, 1e-6f);
    EXPECT_NEAR(arm->LocalScale().y, 0.5f, 1e-6f);
    EXPECT_NEAR(arm->LocalScale().z, length, 1e-4f);
    EXPECT_NEAR(glm::distance(ArmEnd(right), shoulder + k.offset), 0, 1e-4f) << "the hand ends on the target";
  }
  // 0.8 m: length 0.8, centred 0.4 m from the shoulder.
  right->SetTarget(shoulder + Vec3(0, 0, 0.8f));
  w.Frames(1);
  EXPECT_NEAR(right->Arm()->LocalScale().z, 0.8f, 1e-5f);
  EXPECT_NEAR(glm::distance(right->Arm()->Position(), shoulder), 0.4f, 1e-5f);

  // A followed transform drags the target along; a fixed point stops the following.
  GameObject* thing = GameObject::Create("Thing");
  thing->GetTransform()->SetPosition(shoulder + Vec3(0, 0, 1));
  right->SetTarget(thing->GetTransform());
  w.Frames(1);
  thing->GetTransform()->SetPosition(shoulder + Vec3(0.5f, 0, 1));
  w.Frames(1);
  EXPECT_NEAR(glm::distance(ArmEnd(right), thing->GetTransform()->Position()), 0, 1e-4f);
  right->SetTarget(shoulder + Vec3(0, 0, 0.8f));
  thing->GetTransform()->SetPosition(shoulder + Vec3(0, 3, 0));
  w.Frames(1);
  EXPECT_EQ(right->TargetTransform(), nullptr);
  EXPECT_NEAR(glm::distance(ArmEnd(right), shoulder + Vec3(0, 0, 0.8f)), 0, 1e-4f);
}

// A carried part floats beyond arm's length: the arm is not drawn as a beam
// to it, and comes back once the target is within reach again.
TEST_F(HandTest, ATargetBeyondReachLeavesTheArmUndrawn) {
  right->Show();
  const Vec3 shoulder = right->GetTransform()->Position();
  MeshRenderer* sleeve = right->Arm()->GetGameObject()->GetComponentInChildren<MeshRenderer>(true);
  ASSERT_NE(sleeve, nullptr);
  struct Case {
    float distance;
    bool drawn;
  } cases[] = {{0.8f, true}, {right->Reach(), true}, {right->Reach() + 0.05f, false}, {3.0f, false}, {0.6f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    right->SetTarget(shoulder + Vec3(0, 0, c.distance));
    w.Frames(1);
    EXPECT_TRUE(right->IsShown()) << "still reaching, only not drawn";
    EXPECT_EQ(right->IsDrawn(), c.drawn);
    EXPECT_EQ(sleeve->Enabled(), c.drawn);
    if (c.drawn) {
      EXPECT_NEAR(right->Arm()->LocalScale().z, c.distance, 1e-4f);
    }
  }
  EXPECT_LE(right->Reach(), 1.5f) << "an arm, not a pole";
}

TEST_F(HandTest, SeatedTheHandsHoldTheWheelAndHideSendsThemBackOnFootItHidesThem) {
  // On foot: Hide hides.
  right->Show();
  right->Hide();
  EXPECT_FALSE(right->IsShown());

  CarInteractable* seat = MakeCar();
  input->SetSeat(seat);
  w.Frames(2);
  EXPECT_FALSE(right->IsShown()) << "the hands take the wheel a moment after sitting down";
  w.Frames(5);  // past 0.1 s
  for (Hand* hand : {left, right}) {
    const bool leftSide = hand == left;
    SCOPED_TRACE(leftSide ? "left" : "right");
    EXPECT_TRUE(hand->IsShown());
    EXPECT_EQ(hand->TargetTransform(), Grip(seat, leftSide));
    EXPECT_NEAR(glm::distance(ArmEnd(hand), Grip(seat, leftSide)->Position()), 0, 1e-4f);
  }

  // Reaching for something in the car, then Hide: the hand goes back to its grip and stays shown.
  right->SetTarget(Vec3(9, 1, 1));
  w.Frames(1);
  right->Hide();
  w.Frames(1);
  EXPECT_TRUE(right->IsShown());
  EXPECT_EQ(right->TargetTransform(), Grip(seat, false));
  EXPECT_NEAR(glm::distance(ArmEnd(right), Grip(seat, false)->Position()), 0, 1e-4f);
  left->Hide();
  EXPECT_EQ(left->TargetTransform(), Grip(seat, true)) << "the left hand keeps its own side of the wheel";

  // Leaving the car hides both.
  input->SetSeat(nullptr);
  w.Frames(10);
  EXPECT_FALSE(left->IsShown());
  EXPECT_FALSE(right->IsShown());
}

TEST_F(HandTest, LeavingBeforeTheHandsReachTheWheelKeepsThemHidden) {
  input->SetSeat(MakeCar());
  w.Frames(2);
  input->SetSeat(nullptr);
  w.Frames(10);
  EXPECT_FALSE(left->IsShown());
  EXPECT_FALSE(right->IsShown());
}

}  // namespace
}  // namespace PlayerTests

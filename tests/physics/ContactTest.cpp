// Trigger and collision reports, their order, exits on removal, relative
// velocity and ignored pairs.
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"

using namespace Engine;
using namespace PhysicsTest;

namespace {

struct TriggerScene {
  GameObject* zone;
  ContactLog* zoneLog;
  Rigidbody* ball;
  ContactLog* ballLog;
};

// A static trigger box at the origin and a ball flying through it along X.
TriggerScene MakeTriggerScene() {
  TriggerScene s;
  s.zone = GameObject::Create("Zone");
  auto* box = s.zone->AddComponent<BoxCollider>();
  box->SetSize({2, 2, 2});
  box->SetIsTrigger(true);
  s.zoneLog = s.zone->AddComponent<ContactLog>();
  auto* ball = GameObject::Create("Ball");
  ball->GetTransform()->SetPosition({-3, 0, 0});
  ball->AddComponent<SphereCollider>()->SetRadius(0.25f);
  s.ball = ball->AddComponent<Rigidbody>();
  s.ball->SetUseGravity(false);
  s.ballLog = ball->AddComponent<ContactLog>();
  return s;
}

}  // namespace

TEST(PhysicsContacts, TriggerReportsEnterThenStayThenExitToBothSides) {
  Runtime rt;
  TriggerScene s = MakeTriggerScene();
  s.ball->SetVelocity({5, 0, 0});
  Steps(rt, 100);  // 10 m: through the zone and out
  const std::vector<std::string> zone{"TriggerEnter:Ball", "TriggerStay:Ball", "TriggerExit:Ball"};
  EXPECT_EQ(s.zoneLog->Folded(), zone);
  const std::vector<std::string> ball{"TriggerEnter:Zone", "TriggerStay:Zone", "TriggerExit:Zone"};
  EXPECT_EQ(s.ballLog->Folded(), ball);
  // About 2.5 m inside at 0.1 m per step.
  EXPECT_GT(s.zoneLog->Count("TriggerStay"), 15);
  EXPECT_EQ(s.zoneLog->Count("TriggerEnter"), 1);
}

TEST(PhysicsContacts, DestroyedOrDisabledColliderSendsItsExit) {
  {
    Runtime rt;
    TriggerScene s = MakeTriggerScene();
    s.ball->GetTransform()->SetPosition({0, 0, 0});
    Steps(rt, 3);
    ASSERT_EQ(s.zoneLog->Count("TriggerEnter"), 1);
    Destroy(s.ball->GetGameObject());
    rt.Tick(kDt);
    EXPECT_EQ(s.zoneLog->events.back(), "TriggerExit:Ball");
    EXPECT_EQ(s.zoneLog->Count("TriggerExit"), 1);
    Steps(rt, 3);
    EXPECT_EQ(s.zoneLog->Count("TriggerExit"), 1);
  }
  {
    Runtime rt;
    TriggerScene s = MakeTriggerScene();
    s.ball->GetTransform()->SetPosition({0, 0, 0});
    Steps(rt, 3);
    s.zone->GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_EQ(s.ballLog->events.back(), "TriggerExit:Zone");
    Steps(rt, 3);
    EXPECT_EQ(s.ballLog->Count("TriggerExit"), 1);
    // Enabled again with the ball still inside: a fresh enter.
    s.zone->GetComponent<BoxCollider>()->SetEnabled(true);
    Steps(rt, 1);
    EXPECT_EQ(s.ballLog->Count("TriggerEnter"), 2);
  }
}

TEST(PhysicsContacts, ReportsReachTheBodyObjectOfAChildCollider) {
  Runtime rt;
  TriggerScene s = MakeTriggerScene();
  // A second collider on a child of the ball's body.
  auto* arm = GameObject::Create("Arm");
  arm->GetTransform()->SetParent(s.ball->GetTransform(), false);
  arm->GetTransform()->SetLocalPosition({0, 0, 3});
  arm->AddComponent<SphereCollider>()->SetRadius(0.25f);
  auto* armLog = arm->AddComponent<ContactLog>();
  auto* far = GameObject::Create("FarZone");
  far->GetTransform()->SetPosition({0, 0, 3});
  auto* box = far->AddComponent<BoxCollider>();
  box->SetIsTrigger(true);
  s.ball->SetVelocity({5, 0, 0});
  Steps(rt, 100);
  EXPECT_EQ(armLog->Count("TriggerEnter"), 1);
  EXPECT_EQ(armLog->Count("TriggerEnter:Zone"), 0) << "the arm never touched the first zone";
  EXPECT_EQ(s.ballLog->Count("TriggerEnter"), 2);  // its own sphere and the arm
  EXPECT_EQ(s.ball->GetGameObject()->GetComponent<ContactLog>()->Count("TriggerExit"), 2);
}

TEST(PhysicsContacts, CollisionCarriesTheOtherSideAndTheImpactVelocity) {
  Runtime rt;
  Ground();
  Rigidbody* box = Box({0, 5.5f, 0}, {1, 1, 1}, 1, "Crate");
  auto* log = box->GetGameObject()->AddComponent<ContactLog>();
  auto* groundLog = FindGameObject("Ground")->AddComponent<ContactLog>();
  Steps(rt, 80);
  ASSERT_EQ(log->Count("CollisionEnter"), 1);
  const Collision& hit = log->collisions.front();
  EXPECT_EQ(hit.collider->GetGameObject()->Name(), "Ground");
  EXPECT_FALSE(hit.rigidbody);
  // Falling 5 m: about 9.9 m/s downward; seen from the crate the ground comes up.
  EXPECT_NEAR(hit.relativeVelocity.y, 9.9f, 0.3f);
  ASSERT_FALSE(hit.contacts.empty());
  EXPECT_NEAR(hit.contacts[0].normal.y, 1.0f, 1e-3f);  // from the ground toward the crate
  EXPECT_NEAR(hit.contacts[0].point.y, 0.0f, 0.05f);
  ASSERT_EQ(groundLog->Count("CollisionEnter"), 1);
  EXPECT_EQ(groundLog->collisions.front().rigidbody.Get(), box);
  EXPECT_NEAR(groundLog->collisions.front().relativeVelocity.y, -9.9f, 0.3f);
  EXPECT_NEAR(groundLog->collisions.front().contacts[0].normal.y, -1.0f, 1e-3f);

  box->GetTransform()->SetPosition({0, 10, 0});
  Steps(rt, 2);
  EXPECT_EQ(log->events.back(), "CollisionExit:Ground");
}

TEST(PhysicsContacts, IgnoredPairsPassThroughEachOther) {
  Runtime rt;
  GameObject* ground = Ground();
  Rigidbody* ghost = Box({0, 2, 0}, {1, 1, 1}, 1, "Ghost");
  Rigidbody* solid = Box({3, 2, 0}, {1, 1, 1}, 1, "Solid");
  Physics::IgnoreCollision(ghost->GetGameObject()->GetComponent<Collider>(), ground->GetComponent<Collider>());
  EXPECT_TRUE(
      Physics::GetIgnoreCollision(ground->GetComponent<Collider>(), ghost->GetGameObject()->GetComponent<Collider>()));
  Steps(rt, 60);
  EXPECT_LT(ghost->GetTransform()->Position().y, -2.0f);
  EXPECT_NEAR(solid->GetTransform()->Position().y, 0.5f, 0.05f);

  // Ignoring a pair already in contact lets it go; ignoring it no longer catches the body again.
  Physics::IgnoreCollision(solid->GetGameObject()->GetComponent<Collider>(), ground->GetComponent<Collider>());
  Steps(rt, 30);
  EXPECT_LT(solid->GetTransform()->Position().y, 0.0f);
}

TEST(PhysicsContacts, IgnoringOneColliderOfACompoundKeepsTheOthers) {
  // A player capsule ignores the car's roof but still lands on the ground.
  Runtime rt;
  Ground();
  auto* car = GameObject::Create("Car");
  car->GetTransform()->SetPosition({0, 0.5f, 0});
  car->AddComponent<BoxCollider>()->SetSize({2, 1, 4});
  auto* roof = GameObject::Create("Roof");
  roof->GetTransform()->SetParent(car->GetTransform(), false);
  roof->GetTransform()->SetLocalPosition({0, 1.0f, 0});
  auto* roofBox = roof->AddComponent<BoxCollider>();
  roofBox->SetSize({2, 1, 2});
  car->AddComponent<Rigidbody>()->SetMass(1000);

  auto* player = GameObject::Create("Player");
  player->GetTransform()->SetPosition({0, 4, 1.7f});
  auto* capsule = player->AddComponent<CapsuleCollider>();
  auto* body = player->AddComponent<Rigidbody>();
  body->SetFreezeRotation(true);
  Steps(rt, 60);
  EXPECT_NEAR(player->GetTransform()->Position().y, 2.0f, 0.05f) << "stands on the car's hood";

  player->GetTransform()->SetPosition({0, 4, 0});
  Physics::IgnoreCollision(capsule, roofBox);
  Physics::IgnoreCollision(capsule, car->GetComponent<BoxCollider>());
  Steps(rt, 100);
  EXPECT_NEAR(player->GetTransform()->Position().y, 1.0f, 0.05f) << "falls through the car onto the ground";

  Physics::IgnoreCollision(capsule, car->GetComponent<BoxCollider>(), false);
  player->GetTransform()->SetPosition({0, 4, 0});
  Steps(rt, 100);
  EXPECT_NEAR(player->GetTransform()->Position().y, 2.0f, 0.05f) << "the roof is still ignored, the body box is not";
}

TEST(PhysicsContacts, TriggerOnABodyMovesWithItAndIgnoresItsOwnBody) {
  // A slot trigger on a car: a part dropped into it is reported, the car's own box is not.
  Runtime rt;
  Ground();
  Rigidbody* carBody = Box({0, 0.5f, 0}, {2, 1, 4}, 1000, "Car");
  GameObject* car = carBody->GetGameObject();
  auto* slot = GameObject::Create("Slot");
  slot->GetTransform()->SetParent(car->GetTransform(), false);
  slot->GetTransform()->SetLocalPosition({0, 0.5f, 0});  // half inside the car's box
  auto* slotBox = slot->AddComponent<BoxCollider>();
  slotBox->SetIsTrigger(true);
  auto* slotLog = slot->AddComponent<ContactLog>();
  Steps(rt, 10);
  EXPECT_TRUE(slotLog->events.empty()) << "its own car is never reported";
  EXPECT_EQ(slotBox->AttachedRigidbody(), carBody);

  Rigidbody* part = Box({0, 3, 0}, {0.4f, 0.4f, 0.4f}, 10, "Part");
  Steps(rt, 60);
  EXPECT_EQ(slotLog->Count("TriggerEnter"), 1);
  EXPECT_EQ(slotLog->events.front(), "TriggerEnter:Part");
  EXPECT_NEAR(part->GetTransform()->Position().y, 1.2f, 0.05f) << "falls through the trigger onto the roof";

  // The car drives off; the trigger goes with it and the part is left behind.
  part->GetTransform()->SetPosition({0, 10, 0});
  part->SetIsKinematic(true);
  Steps(rt, 2);
  EXPECT_EQ(slotLog->events.back(), "TriggerExit:Part");
  carBody->SetVelocity({0, 0, 5});
  Steps(rt, 50);
  const Bounds b = slotBox->GetBounds();
  EXPECT_NEAR(b.center.z, car->GetTransform()->Position().z, 1e-3f);
  EXPECT_GT(b.center.z, 3.0f);
}

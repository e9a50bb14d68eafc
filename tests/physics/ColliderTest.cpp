// Colliders and their bodies: compounds rebuilt as colliders join and leave,
// static colliders, scale and meshes.
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"

using namespace Engine;
using namespace PhysicsTest;

TEST(PhysicsColliders, PartJoinsTheCarBodyAndGetsItsOwnBodyBackWhenTakenOff) {
  Runtime rt;
  Ground();
  Rigidbody* carBody = Box({0, 0.5f, 0}, {2, 1, 4}, 1000, "Car");
  GameObject* car = carBody->GetGameObject();
  // A loose wheel with its own body lying beside the car.
  Rigidbody* wheel = Box({4, 0.25f, 0}, {0.5f, 0.5f, 0.5f}, 20, "Wheel");
  auto* wheelBox = wheel->GetGameObject()->GetComponent<BoxCollider>();
  Steps(rt, 10);
  EXPECT_EQ(wheelBox->AttachedRigidbody(), wheel);

  // Installed: parented to the car with its body removed; its collider is now part of the car.
  wheel->GetTransform()->SetParent(car->GetTransform(), false);
  wheel->GetTransform()->SetLocalPosition({0, 1.0f, 0});
  DestroyImmediate(wheel);
  Steps(rt, 1);
  EXPECT_EQ(wheelBox->AttachedRigidbody(), carBody);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider.Get(), wheelBox);
  EXPECT_EQ(hit.rigidbody.Get(), carBody);
  EXPECT_NEAR(hit.point.y, 1.75f, 5e-3f);  // the rebuilt body settles back over a few steps
  EXPECT_GT(carBody->CenterOfMass().y, 0.0f) << "the part raised the centre of mass";
  // The car carries the part along.
  carBody->SetUseGravity(false);
  carBody->SetVelocity({0, 0, 2});
  Steps(rt, 25);
  ASSERT_TRUE(Physics::Raycast({0, 5, 1}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider.Get(), wheelBox);

  // Taken off: static until it gets a body again, then it falls on its own.
  carBody->SetVelocity({0, 0, 0});
  wheelBox->GetTransform()->SetParent(nullptr);
  Steps(rt, 1);
  EXPECT_EQ(wheelBox->AttachedRigidbody(), nullptr);
  auto* loose = wheelBox->GetGameObject()->AddComponent<Rigidbody>();
  Steps(rt, 100);
  EXPECT_EQ(wheelBox->AttachedRigidbody(), loose);
  EXPECT_LT(wheelBox->GetTransform()->Position().y, 1.5f) << "fell onto the car";
  EXPECT_NEAR(carBody->CenterOfMass().y, 0.0f, 1e-4f) << "the car's centre of mass is back";
}

TEST(PhysicsColliders, DisabledColliderLeavesItsCompound) {
  Runtime rt;
  auto* body = GameObject::Create("Body");
  body->AddComponent<BoxCollider>();
  auto* arm = GameObject::Create("Arm");
  arm->GetTransform()->SetParent(body->GetTransform(), false);
  arm->GetTransform()->SetLocalPosition({3, 0, 0});
  auto* armBox = arm->AddComponent<BoxCollider>();
  body->AddComponent<Rigidbody>()->SetUseGravity(false);
  EXPECT_TRUE(Physics::Raycast({3, 5, 0}, {0, -1, 0}));
  armBox->SetEnabled(false);
  EXPECT_FALSE(Physics::Raycast({3, 5, 0}, {0, -1, 0}));
  arm->SetActive(true);
  armBox->SetEnabled(true);
  EXPECT_TRUE(Physics::Raycast({3, 5, 0}, {0, -1, 0}));
  arm->SetActive(false);
  EXPECT_FALSE(Physics::Raycast({3, 5, 0}, {0, -1, 0}));
}

TEST(PhysicsColliders, StaticCollidersFollowTheirTransformAndScale) {
  Runtime rt;
  auto* o = GameObject::Create("Post");
  auto* box = o->AddComponent<BoxCollider>();
  box->SetCenter({0, 0.5f, 0});
  o->GetTransform()->SetLocalScale({2, 2, 2});
  Steps(rt, 1);
  Bounds b = box->GetBounds();
  EXPECT_NEAR(b.center.y, 1.0f, 1e-4f);
  EXPECT_NEAR(b.extents.x, 1.0f, 1e-4f);
  o->GetTransform()->SetPosition({10, 0, 0});
  Steps(rt, 1);
  EXPECT_TRUE(Physics::Raycast({10, 5, 0}, {0, -1, 0}));
  EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}));
}

TEST(PhysicsColliders, MeshCollidersAsGroundAndAsHull) {
  Runtime rt;
  // A 20 m square of two triangles as static ground, plus one triangle naming a missing vertex.
  auto* ground = GameObject::Create("Terrain");
  auto* mesh = ground->AddComponent<MeshCollider>();
  mesh->SetMesh({{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}}, {0, 2, 1, 0, 3, 2, 0, 1, 9});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({1, 5, 1}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider.Get(), mesh);
  EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
  // A convex hull (a unit cube) on a body rests on it.
  auto* rock = GameObject::Create("Rock");
  rock->GetTransform()->SetPosition({0, 2, 0});
  auto* hull = rock->AddComponent<MeshCollider>();
  hull->SetConvex(true);
  hull->SetMesh({{-0.5f, -0.5f, -0.5f},
                 {0.5f, -0.5f, -0.5f},
                 {0.5f, 0.5f, -0.5f},
                 {-0.5f, 0.5f, -0.5f},
                 {-0.5f, -0.5f, 0.5f},
                 {0.5f, -0.5f, 0.5f},
                 {0.5f, 0.5f, 0.5f},
                 {-0.5f, 0.5f, 0.5f}},
                {});
  rock->AddComponent<Rigidbody>();
  Steps(rt, 100);
  EXPECT_NEAR(rock->GetTransform()->Position().y, 0.5f, 0.05f);
}

TEST(PhysicsColliders, TemplateCopiesKeepColliderAndBodySettings) {
  Runtime rt;
  auto* tpl = GameObject::Create("Crate");
  auto* box = tpl->AddComponent<BoxCollider>();
  box->SetSize({1, 2, 3});
  box->SetIsTrigger(true);
  auto* rb = tpl->AddComponent<Rigidbody>();
  rb->SetMass(7);
  rb->SetDrag(0.5f);
  rb->SetIsKinematic(true);
  GameObject* copy = Instantiate(tpl, {5, 0, 0}, Math::Identity());
  auto* cbox = copy->GetComponent<BoxCollider>();
  auto* crb = copy->GetComponent<Rigidbody>();
  EXPECT_EQ(cbox->Size(), Vec3(1, 2, 3));
  EXPECT_TRUE(cbox->IsTrigger());
  EXPECT_FLOAT_EQ(crb->Mass(), 7);
  EXPECT_FLOAT_EQ(crb->Drag(), 0.5f);
  EXPECT_TRUE(crb->IsKinematic());
  EXPECT_EQ(cbox->AttachedRigidbody(), crb);
}

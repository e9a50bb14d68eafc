// Ray casts and overlaps: distance limits, layer masks, triggers, hit records.
#include <gtest/gtest.h>

#include <algorithm>

#include "PhysicsTestSupport.h"

using namespace Engine;
using namespace PhysicsTest;

namespace {
// A 1 m thick wall whose near face is `distance` ahead of the origin along +Z.
BoxCollider* Wall(float distance, const char* name = "Wall", int layer = 0) {
  auto* o = GameObject::Create(name);
  o->SetLayer(layer);
  // Half the thickness is added to reach the centre: for a distance of 19.5 the centre lies at 20
  // and the near face at 19.5.
  o->GetTransform()->SetPosition({0, 0, distance + 0.5f});
  auto* b = o->AddComponent<BoxCollider>();
  b->SetSize({4, 4, 1});
  return b;
}
}  // namespace

TEST(PhysicsQueries, RayFindsWhatLiesWithinItsReachOnly) {
  struct Case {
    float wall;
    bool found;
  } cases[] = {{19.5f, true}, {20.5f, false}, {0.5f, true}, {19.99f, true}};
  // Each case has its own Runtime, so a ray meets one wall. What counts is the near face: the wall
  // at 19.99 has its centre at 20.49, past the reach of 20, and is still found.
  for (const Case& c : cases) {
    Runtime rt;
    Wall(c.wall);
    RaycastHit hit;
    EXPECT_EQ(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 20), c.found) << c.wall;
    if (c.found) {
      EXPECT_NEAR(hit.distance, c.wall, 1e-3f);
    }
  }
}

TEST(PhysicsQueries, HitRecordNamesColliderBodyAndPoint) {
  Runtime rt;
  auto* car = GameObject::Create("Car");
  car->GetTransform()->SetPosition({0, 0, 10});
  auto* door = GameObject::Create("Door");
  door->GetTransform()->SetParent(car->GetTransform(), false);
  // The door's centre comes to z = 10 - 1 = 9, and a near face half a metre before it gives the
  // 8.5 expected below.
  door->GetTransform()->SetLocalPosition({0, 0, -1});
  auto* doorBox = door->AddComponent<BoxCollider>();
  // The body is on the parent and the door has none, so the hit must name the door's collider but
  // the car's body and transform.
  auto* rb = car->AddComponent<Rigidbody>();
  rb->SetUseGravity(false);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 2}, hit));  // direction need not be unit length
  EXPECT_EQ(hit.collider.Get(), doorBox);
  EXPECT_EQ(hit.rigidbody.Get(), rb);
  EXPECT_EQ(hit.transform.Get(), car->GetTransform());
  EXPECT_NEAR(hit.point.z, 8.5f, 1e-3f);
  // The distance is in metres, not in multiples of the direction: with a direction of length 2 it
  // is still 8.5 and not 4.25.
  EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);

  // A static collider is its own transform; rays from inside a box do not hit it.
  Wall(30, "Far");
  // Starting at z = 20 leaves the car behind, so the wall at 30 is the first thing ahead.
  ASSERT_TRUE(Physics::Raycast({0, 0, 20}, {0, 0, 1}, hit));
  EXPECT_FALSE(hit.rigidbody);
  EXPECT_EQ(hit.transform->GetGameObject()->Name(), "Far");
  // The wall fills z = 30 to 31. The ray runs from 30.5 to 30.9, entirely within it, so neither
  // face is reached.
  EXPECT_FALSE(Physics::Raycast({0, 0, 30.5f}, {0, 0, 1}, hit, 0.4f));
}

TEST(PhysicsQueries, LayerMasksAndTheIgnoreRaycastLayer) {
  Runtime rt;
  // Three walls stand in one line, so the name of the first hit tells which layers a mask let
  // through.
  Wall(5, "Hidden", Layers::kIgnoreRaycast);
  Wall(10, "Glass", 8);
  Wall(15, "Back");
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->GetGameObject()->Name(), "Glass") << "the default mask skips layer 2";
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Physics::kInfinity, Layers::kAllLayers));
  EXPECT_EQ(hit.collider->GetGameObject()->Name(), "Hidden");
  // Clearing bit 8 drops the glass, while the default mask still leaves out the hidden wall, so
  // the ray goes on to the one at 15.
  ASSERT_TRUE(
      Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Physics::kInfinity, Layers::kDefaultRaycastLayers & ~(1u << 8)));
  EXPECT_EQ(hit.collider->GetGameObject()->Name(), "Back");
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Physics::kInfinity, 1u << 9));

  // The checks by index rely on the hits coming back nearest first.
  const auto all = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100, Layers::kAllLayers);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].collider->GetGameObject()->Name(), "Hidden");
  EXPECT_EQ(all[2].collider->GetGameObject()->Name(), "Back");
  EXPECT_LT(all[0].distance, all[1].distance);

  EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
  LayerMask::SetLayerName(8, "Glass");
  // An unknown name adds no bit: layer 8 gives 256 and the default layer 1, together 257.
  EXPECT_EQ(LayerMask::GetMask({"Glass", "Default", "Nope"}), (1u << 8) | 1u);
}

TEST(PhysicsQueries, TriggersAreHitByDefaultAndSkippedOnRequest) {
  Runtime rt;
  Wall(5, "Zone")->SetIsTrigger(true);
  Wall(10, "Solid");
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->GetGameObject()->Name(), "Zone");
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Physics::kInfinity, Layers::kDefaultRaycastLayers,
                               QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider->GetGameObject()->Name(), "Solid");
  // The global setting decides only for calls that don't state a choice. The last cast asks for
  // triggers explicitly and gets the zone although the setting is off.
  Physics::SetQueriesHitTriggers(false);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->GetGameObject()->Name(), "Solid");
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Physics::kInfinity, Layers::kDefaultRaycastLayers,
                               QueryTriggerInteraction::Collide));
  EXPECT_EQ(hit.collider->GetGameObject()->Name(), "Zone");
}

TEST(PhysicsQueries, OverlapsFindCollidersInTheVolume) {
  Runtime rt;
  // No step is run here, so the overlaps must see colliders as soon as they have been created and
  // placed.
  Box({0, 0, 0}, {1, 1, 1}, 1, "Near")->SetUseGravity(false);
  Box({3, 0, 0}, {1, 1, 1}, 1, "Far")->SetUseGravity(false);
  auto* zone = GameObject::Create("Zone");
  zone->GetTransform()->SetPosition({0, 0, 2});
  zone->AddComponent<SphereCollider>()->SetIsTrigger(true);
  // Sorting the names keeps the comparisons independent of the order in which an overlap returns
  // its colliders.
  auto names = [](const std::vector<Collider*>& v) {
    std::vector<std::string> out;
    for (Collider* c : v) out.push_back(c->GetGameObject()->Name());
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 1.0f)), std::vector<std::string>{"Near"});
  // The sphere reaches z = 2.6 and so takes in the zone at 2, but the nearest point of the far box
  // is about 2.55 m from its centre, beyond the radius of 1.6.
  EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 1}, 1.6f)), (std::vector<std::string>{"Near", "Zone"}));
  EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 1}, 1.6f, Layers::kAllLayers, QueryTriggerInteraction::Ignore)),
            std::vector<std::string>{"Near"});
  EXPECT_EQ(names(Physics::OverlapBox({1.5f, 0, 0}, {2, 0.2f, 0.2f})), (std::vector<std::string>{"Far", "Near"}));
  EXPECT_TRUE(Physics::OverlapBox({10, 0, 0}, {1, 1, 1}).empty());
}

TEST(PhysicsQueries, RaysStartingInsideAColliderDoNotHitIt) {
  // The camera sits inside the player's capsule; its rays must see past it.
  Runtime rt;
  auto* player = GameObject::Create("Player");
  player->AddComponent<CapsuleCollider>();
  player->AddComponent<Rigidbody>()->SetUseGravity(false);
  auto* ball = GameObject::Create("Ball");
  ball->GetTransform()->SetPosition({0, 0, 3});
  ball->AddComponent<SphereCollider>()->SetRadius(1);
  Wall(10, "Wall");
  RaycastHit hit;
  // The ray passes 0.6 m above the centre of a ball of radius 1, so it still strikes it, at about
  // z = 2.2.
  ASSERT_TRUE(Physics::Raycast({0, 0.6f, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->GetGameObject()->Name(), "Ball");
  // This ray starts at the ball's centre, so the same rule must hold for spheres, and the wall
  // behind is hit.
  ASSERT_TRUE(Physics::Raycast({0, 0, 3}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->GetGameObject()->Name(), "Wall");
}

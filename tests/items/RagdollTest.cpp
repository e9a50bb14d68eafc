// The enemy's figure from its real template: kinematic while animated, and
// once turned on it collapses onto the ground and comes to rest in one piece,
// near the start, 1,000 km down the road and after a scene reload; it takes
// over the animation's motion without a jump; destroying its parts in any
// order leaves nothing behind.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/content/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/boot/GameBoot.h"
#include "game/items/CharacterRagdoll.h"

using namespace Engine;
using namespace Rustwind;

namespace {

constexpr float kDt = 0.02f;
constexpr int kFigureBodies = 11;

GameObject* FigureTemplate() {
  GameBoot::RegisterComponents();
  GameObject* t = AssetDatabase::Get().LoadTemplate("templates/enemies/figure.json");
  EXPECT_NE(t, nullptr);
  return t;
}

void Ground(const Vec3& at) {
  auto* g = GameObject::Create("Ground");
  g->GetTransform()->SetPosition(at + Vec3(0, -0.5f, 0));
  g->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
}

// How far a joint is beyond its limits now (degrees; negative inside).
float LimitExcess(const Joint* j) {
  if (auto* h = dynamic_cast<const HingeJoint*>(j))
    return std::max(h->MinAngle() - h->Angle(), h->Angle() - h->MaxAngle());
  auto* c = static_cast<const ConeTwistJoint*>(j);
  return std::max(c->SwingAngle() - c->SwingLimitNow(), std::abs(c->TwistAngle()) - c->TwistLimit());
}

struct Watch {
  float separation = 0, limitExcess = -180, speed = 0, spin = 0, lowest = 1e9f;
  bool finite = true;
  void Add(GameObject* figure, float groundY) {
    for (Rigidbody* rb : figure->GetComponentsInChildren<Rigidbody>()) {
      const Vec3 p = rb->Position(), v = rb->Velocity(), w = rb->AngularVelocity();
      finite = finite && std::isfinite(p.x + p.y + p.z + v.x + v.y + v.z + w.x + w.y + w.z);
      speed = std::max(speed, glm::length(v));
      spin = std::max(spin, glm::length(w));
    }
    for (Joint* j : figure->GetComponentsInChildren<Joint>()) {
      separation = std::max(separation, j->AnchorSeparation());
      limitExcess = std::max(limitExcess, LimitExcess(j));
    }

    for (Collider* c : figure->GetComponentsInChildren<Collider>())
      lowest = std::min(lowest, c->GetBounds().Min().y - groundY);
  }
};

// Turns the figure on, with a push at the chest as a shot would give, and
// watches it for four seconds; then checks it lies at rest, whole, on the ground.
void CollapseAndCheck(Runtime& rt, GameObject* figure, float groundY) {
  auto* ragdoll = figure->GetComponent<CharacterRagdoll>();
  ASSERT_NE(ragdoll, nullptr);
  std::vector<Joint*> joints = figure->GetComponentsInChildren<Joint>();
  ASSERT_EQ(joints.size(), static_cast<size_t>(kFigureBodies - 1));
  ragdoll->TurnOn();
  figure->GetTransform()
      ->Find("Hips/Spine")
      ->GetGameObject()
      ->GetComponent<Rigidbody>()
      ->AddForce(figure->GetTransform()->Rotation() * Vec3(0, 0, -25), ForceMode::Impulse);
  Watch during;
  for (int i = 0; i < 200; ++i) {
    rt.Tick(kDt);
    during.Add(figure, groundY);
  }
  for (Joint* j : joints) EXPECT_TRUE(j->IsHolding()) << j->GetGameObject()->Name();
  EXPECT_TRUE(during.finite);
  EXPECT_LT(during.speed, 12.0f);  // a fall from standing height is about 6 m/s
  EXPECT_LT(during.spin, 40.0f);
  // Hitting the ground at speed a limb overshoots a limit for a step or two and
  // the head sinks in briefly before the contact pushes it out.
  EXPECT_LT(during.separation, 0.03f);
  EXPECT_LT(during.limitExcess, 12.0f);
  EXPECT_GT(during.lowest, -0.09f);
  // Lying still, it is laid to rest: nothing of it simulates any more.
  EXPECT_TRUE(ragdoll->IsAtRest());
  for (Rigidbody* rb : figure->GetComponentsInChildren<Rigidbody>())
    EXPECT_TRUE(rb->IsKinematic()) << rb->GetGameObject()->Name();
  Watch rest;
  rest.Add(figure, groundY);
  EXPECT_LT(rest.speed, 0.1f);
  EXPECT_LT(rest.separation, 0.005f);
  EXPECT_LT(rest.limitExcess, 3.0f);
  EXPECT_GT(rest.lowest, -0.03f);  // an arm under the chest is pressed in a little
  // Collapsed: the hips lie near the ground, the head too.
  Transform* hips = figure->GetTransform()->Find("Hips");
  EXPECT_LT(hips->Position().y - groundY, 0.4f);
  EXPECT_LT(figure->GetTransform()->Find("Hips/Spine/Chest/Neck/Head")->Position().y - groundY, 0.4f);
}

}  // namespace

TEST(CharacterRagdoll, FigureTemplateFollowsTheSkeletonAndStartsKinematic) {
  Runtime rt;
  GameObject* t = FigureTemplate();
  ASSERT_NE(t, nullptr);
  GameObject* figure = Instantiate(t);
  auto* ragdoll = figure->GetComponent<CharacterRagdoll>();
  ASSERT_NE(ragdoll, nullptr);
  const char* bones[] = {"Hips",
                         "Hips/Spine/Chest/Neck/Head",
                         "Hips/Spine/Chest/UpperArm.L/LowerArm.L/Hand.L",
                         "Hips/Spine/Chest/UpperArm.R/LowerArm.R/Hand.R",
                         "Hips/UpperLeg.L/LowerLeg.L/Foot.L",
                         "Hips/UpperLeg.R/LowerLeg.R/Foot.R"};
  for (const char* path : bones) {
    Transform* b = figure->GetTransform()->Find(path);
    ASSERT_NE(b, nullptr) << path;
    EXPECT_EQ(b->LocalRotation(), Math::Identity()) << path;
  }
  EXPECT_NEAR(figure->GetTransform()->Find("Hips")->LocalPosition().y, 1.0f, 0.05f);
  EXPECT_LT(figure->GetTransform()->Find("Hips/Spine/Chest/UpperArm.L")->Position().x, 0);  // left is -X
  std::vector<Rigidbody*> bodies = figure->GetComponentsInChildren<Rigidbody>();
  ASSERT_EQ(bodies.size(), static_cast<size_t>(kFigureBodies));
  float mass = 0;
  for (Rigidbody* rb : bodies) {
    mass += rb->Mass();
    EXPECT_TRUE(rb->IsKinematic());
    EXPECT_FALSE(rb->UseGravity());
  }
  EXPECT_NEAR(mass, 70, 5);
  // Every body but the hips is joined to the body of the bone above it.
  for (Rigidbody* rb : bodies) {
    if (rb->GetGameObject()->Name() == "Hips") continue;
    auto* j = rb->GetGameObject()->GetComponent<Joint>();
    ASSERT_NE(j, nullptr) << rb->GetGameObject()->Name();
    ASSERT_NE(j->ConnectedBody(), nullptr);
    EXPECT_EQ(j->ConnectedBody(), rb->GetTransform()->Parent()->GetGameObject()->GetComponentInParent<Rigidbody>());
  }
  // Standing still for a while it does not move; it stands on its feet.
  const Vec3 head = figure->GetTransform()->Find("Hips/Spine/Chest/Neck/Head")->Position();
  for (int i = 0; i < 50; ++i) rt.Tick(kDt);
  EXPECT_EQ(figure->GetTransform()->Find("Hips/Spine/Chest/Neck/Head")->Position(), head);
  EXPECT_NEAR(head.y, 1.65f, 0.1f);
}

// Near the start, 1,000 km down the road (the origin has moved there) and in
// a scene loaded twice.
TEST(CharacterRagdoll, CollapsesOntoTheGroundAndComesToRestInOnePiece) {
  struct Case {
    const char* name;
    Vec3 at;
    float yaw;
  } cases[] = {{"start", {0, 0, 0}, 0}, {"1000 km", {1000000, 0, 3}, 130}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime rt;
    GameObject* t = FigureTemplate();
    ASSERT_NE(t, nullptr);
    auto* focus = GameObject::Create("Player");
    focus->GetTransform()->SetPosition(c.at + Vec3(3, 1.7f, 0));
    Physics::SetFocus(focus->GetTransform());
    Ground(c.at);
    GameObject* figure = Instantiate(t, c.at, Math::AngleAxis(c.yaw, Math::kUp));
    for (int i = 0; i < 10; ++i) rt.Tick(kDt);
    if (c.at.x > 0) {
      EXPECT_GT(PhysicsWorld::Get().OriginShifts(), 0u);
    }
    CollapseAndCheck(rt, figure, c.at.y);
  }
}

TEST(CharacterRagdoll, CollapsesAfterASceneReload) {
  Runtime rt;
  GameObject* t = FigureTemplate();
  ASSERT_NE(t, nullptr);
  constexpr int kScene = 40;
  rt.Scenes().Register(kScene, "Ragdoll", [t](Scene&) {
    Ground(Vec3(0.0f));
    Instantiate(t, Vec3(0.0f), Math::Identity());
  });
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE(load);
    ASSERT_TRUE(rt.Scenes().LoadScene(kScene));
    for (int i = 0; i < 10; ++i) rt.Tick(kDt);
    auto* ragdoll = FindObjectOfType<CharacterRagdoll>();
    ASSERT_NE(ragdoll, nullptr);
    CollapseAndCheck(rt, ragdoll->GetGameObject(), 0);
  }
}

// Carried along kinematically (walking at 2 m/s, an arm swinging), then
// turned on: every part stays where it was and keeps the motion it had.
TEST(CharacterRagdoll, TurningOnKeepsThePoseAndTheAnimatedVelocity) {
  Runtime rt;
  GameObject* t = FigureTemplate();
  ASSERT_NE(t, nullptr);
  Ground(Vec3(0.0f));
  GameObject* figure = Instantiate(t, Vec3(0.0f), Math::Identity());
  Transform* arm = figure->GetTransform()->Find("Hips/Spine/Chest/UpperArm.R");
  const Vec3 walk(0, 0, 2);
  for (int i = 0; i < 20; ++i) {
    figure->GetTransform()->SetPosition(walk * (static_cast<float>(i) * kDt));
    arm->SetLocalRotation(Math::AngleAxis(static_cast<float>(i) * 2.0f, Math::kRight));
    rt.Tick(kDt);
  }
  std::vector<Rigidbody*> bodies = figure->GetComponentsInChildren<Rigidbody>();
  std::vector<Vec3> before;
  for (Rigidbody* rb : bodies) before.push_back(rb->Position());
  figure->GetComponent<CharacterRagdoll>()->TurnOn();
  for (size_t i = 0; i < bodies.size(); ++i) {
    EXPECT_FALSE(bodies[i]->IsKinematic());
    EXPECT_TRUE(bodies[i]->UseGravity());
  }
  rt.Tick(kDt);
  for (size_t i = 0; i < bodies.size(); ++i) {
    SCOPED_TRACE(bodies[i]->GetGameObject()->Name());
    const Vec3 moved = bodies[i]->Position() - before[i];
    EXPECT_NEAR(moved.z, walk.z * kDt, 0.015f);
    EXPECT_NEAR(moved.x, 0, 0.015f);
    EXPECT_NEAR(moved.y, 0, 0.015f);
    if (bodies[i]->GetGameObject()->Name().rfind("UpperArm.R", 0) != 0 &&
        bodies[i]->GetGameObject()->Name().rfind("LowerArm.R", 0) != 0) {
      EXPECT_NEAR(bodies[i]->Velocity().z, walk.z, 0.3f);
    }
  }
  // The swinging arm's forearm keeps its own motion on top of the walk.
  auto* forearm = arm->Find("LowerArm.R")->GetGameObject()->GetComponent<Rigidbody>();
  EXPECT_GT(glm::length(forearm->Velocity() - walk), 0.3f);
  // Off again: kinematic without gravity, following its transforms.
  figure->GetComponent<CharacterRagdoll>()->TurnOff();
  for (Rigidbody* rb : bodies) {
    EXPECT_TRUE(rb->IsKinematic());
    EXPECT_FALSE(rb->UseGravity());
  }
}

// Parts, joints and the whole figure destroyed in every order, on and off,
// at once and at the end of a frame: no crash, and ASan finds nothing.
TEST(CharacterRagdoll, DestroyingPartsInAnyOrder) {
  const char* orders[][3] = {
      {"Hips/UpperLeg.L", "Hips", ""},
      {"Hips/UpperLeg.L/LowerLeg.L:HingeJoint", "Hips/UpperLeg.L:Rigidbody", ""},
      {"Hips/Spine:Rigidbody", "Hips/Spine/Chest/Neck", "Hips/Spine:ConeTwistJoint"},
      {"Hips/Spine/Chest/UpperArm.R/LowerArm.R", ":CharacterRagdoll", "/"},
      {"/", "", ""},
  };
  for (bool turnedOn : {false, true})
    for (bool deferred : {false, true})
      for (const auto& order : orders) {
        SCOPED_TRACE(testing::Message() << order[0] << " " << order[1] << " on " << turnedOn << " deferred "
                                        << deferred);
        Runtime rt;
        GameObject* t = FigureTemplate();
        ASSERT_NE(t, nullptr);
        Ground(Vec3(0.0f));
        GameObject* figure = Instantiate(t, Vec3(0.0f), Math::Identity());
        Ref<CharacterRagdoll> ragdoll(figure->GetComponent<CharacterRagdoll>());
        Ref<GameObject> alive(figure);
        rt.Tick(kDt);
        if (turnedOn) ragdoll->TurnOn();
        for (const char* what : order) {
          std::string path = what;
          if (path.empty() || !alive) continue;
          Object* target = nullptr;
          if (path == "/") {
            target = figure;
          } else {
            const size_t colon = path.find(':');
            Transform* at = colon == 0 ? figure->GetTransform() : figure->GetTransform()->Find(path.substr(0, colon));
            if (!at) continue;  // gone with an earlier one
            if (colon == std::string::npos) target = at->GetGameObject();
            else {
              const std::string type = path.substr(colon + 1);
              for (auto& comp : at->GetGameObject()->Components())
                if (comp->GetType().Name() == type) target = comp.get();
            }
          }
          ASSERT_NE(target, nullptr) << path;
          if (deferred) Destroy(target);
          else DestroyImmediate(target);
          for (int i = 0; i < 5; ++i) rt.Tick(kDt);
          // What is left still turns on and off.
          if (CharacterRagdoll* r = ragdoll.Get()) {
            r->TurnOff();
            r->TurnOn();
          }
        }
        for (int i = 0; i < 20; ++i) rt.Tick(kDt);
      }
}

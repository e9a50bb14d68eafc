// Joints hold bodies together under load and within their limits, keep the
// joined bodies from colliding with each other, and follow what the bodies
// go through: rebuilt compounds, being taken out, kinematic switches, moves
// of the origin and destruction in any order.
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestSupport.h"
#include "engine/physics/Joint.h"

using namespace Engine;
using namespace PhysicsTest;

namespace {

// A kinematic post with a bar hanging from a hinge about X at its foot.
struct HingeRig {
  Rigidbody* post = nullptr;
  Rigidbody* bar = nullptr;
  HingeJoint* hinge = nullptr;
};

HingeRig MakeHinge(const Vec3& at, float minDeg, float maxDeg) {
  HingeRig r;
  r.post = Box(at, {0.2f, 0.2f, 0.2f}, 1, "Post");
  r.post->SetIsKinematic(true);
  auto* o = GameObject::Create("Bar");
  o->GetTransform()->SetParent(r.post->GetTransform(), false);
  o->GetTransform()->SetLocalPosition({0, -0.1f, 0});
  auto* c = o->AddComponent<BoxCollider>();
  c->SetSize({0.1f, 1, 0.1f});
  c->SetCenter({0, -0.55f, 0});
  r.bar = o->AddComponent<Rigidbody>();
  r.bar->SetMass(5);
  r.hinge = o->AddComponent<HingeJoint>();
  r.hinge->SetAxis({1, 0, 0});
  r.hinge->SetLimits(minDeg, maxDeg);
  r.hinge->SetConnectedBody(r.post);
  return r;
}

// The bar's angle about X seen from where it points, to check the joint's own reading.
float BarAngleFromPose(const HingeRig& r) {
  const Vec3 down = r.bar->Rotation() * Vec3(0, -1, 0);
  return std::atan2(-down.z, -down.y) * 180.0f / 3.14159265f;
}

// A chain of capsules hanging from a kinematic anchor by cone-twist joints.
std::vector<ConeTwistJoint*> MakeChain(const Vec3& top, int links, Rigidbody** anchorOut = nullptr) {
  Rigidbody* parent = Box(top, {0.2f, 0.2f, 0.2f}, 1, "Anchor");
  parent->SetIsKinematic(true);
  if (anchorOut) *anchorOut = parent;
  std::vector<ConeTwistJoint*> joints;
  for (int i = 0; i < links; ++i) {
    auto* o = GameObject::Create("Link");
    o->GetTransform()->SetParent(parent->GetTransform(), false);
    o->GetTransform()->SetLocalPosition({0, i == 0 ? -0.1f : -0.5f, 0});
    auto* c = o->AddComponent<CapsuleCollider>();
    c->SetRadius(0.08f);
    c->SetHeight(0.5f);
    c->SetCenter({0, -0.25f, 0});
    auto* rb = o->AddComponent<Rigidbody>();
    rb->SetMass(3);
    rb->SetAngularDrag(1);
    auto* j = o->AddComponent<ConeTwistJoint>();
    j->SetLimits(40, 30, 15);
    j->SetConnectedBody(parent);
    joints.push_back(j);
    parent = rb;
  }
  return joints;
}

float MaxSeparation(const std::vector<ConeTwistJoint*>& joints) {
  float worst = 0;
  for (auto* j : joints) worst = std::max(worst, j->AnchorSeparation());
  return worst;
}

}  // namespace

// A steady torque (more than gravity can hold back) drives the bar into one
// limit; kicks on top keep hammering it there.
TEST(JointTest, HingeUnderLoadStaysWithinItsLimits) {
  struct Case {
    float minDeg, maxDeg, torque, expectNear;
  } cases[] = {
      {-30, 20, 40, 20},    // pushed positive about X (the bar's end swings back): the upper limit holds
      {-20, 30, -40, -20},  // pushed negative: the lower limit holds
      {0, 140, -40, 0},     // a knee: it does not bend the wrong way past straight
      {0, 140, 40, 140},    // nor further than fully bent
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.minDeg << ".." << c.maxDeg << " torque " << c.torque);
    Runtime rt;
    HingeRig r = MakeHinge({0, 3, 0}, c.minDeg, c.maxDeg);
    float lo = 1e9f, hi = -1e9f, stretch = 0;
    for (int i = 0; i < 200; ++i) {
      r.bar->AddTorque({c.torque, 0, 0});
      if (i % 50 == 25) r.bar->AddTorque({c.torque * 0.05f, 0, 0}, ForceMode::Impulse);
      Steps(rt, 1);
      lo = std::min(lo, r.hinge->Angle());
      hi = std::max(hi, r.hinge->Angle());
      stretch = std::max(stretch, r.hinge->AnchorSeparation());
    }
    EXPECT_LT(stretch, 0.02f);  // hitting a limit at speed
    EXPECT_LT(r.hinge->AnchorSeparation(), 0.003f);
    // A limit reached at speed is overshot by at most about one step's turn.
    EXPECT_GE(lo, c.minDeg - 6);
    EXPECT_LE(hi, c.maxDeg + 6);
    EXPECT_NEAR(r.hinge->Angle(), c.expectNear, 3);
    EXPECT_NEAR(BarAngleFromPose(r), r.hinge->Angle(), 1.0f);
    // Never turns out of its plane.
    const Vec3 side = r.bar->Rotation() * Vec3(1, 0, 0);
    EXPECT_GT(side.x, 0.999f);
  }
}

TEST(JointTest, ConeTwistChainHangsConnected) {
  Runtime rt;
  std::vector<ConeTwistJoint*> chain = MakeChain({0, 5, 0}, 5);
  // Knock the bottom link sideways and let it swing for a few seconds.
  chain.back()->GetGameObject()->GetComponent<Rigidbody>()->AddForce({6, 0, 4}, ForceMode::Impulse);
  float worstSwing = 0, worstTwist = 0;
  for (int i = 0; i < 250; ++i) {
    Steps(rt, 1);
    ASSERT_LT(MaxSeparation(chain), 0.01f) << "step " << i;
    for (auto* j : chain) {
      worstSwing = std::max(worstSwing, j->SwingAngle() - j->SwingLimitNow());
      worstTwist = std::max(worstTwist, std::abs(j->TwistAngle()) - j->TwistLimit());
    }
  }
  EXPECT_LT(worstSwing, 4.0f);
  EXPECT_LT(worstTwist, 4.0f);
  // Hangs straight down below the anchor once it has calmed down.
  Steps(rt, 250);
  EXPECT_LT(MaxSeparation(chain), 0.002f);
}

// Two boxes side by side, a hair apart, joined at their shared face: they
// report no collision with each other (the pair is ignored through the world's
// per-pair switch, and comes back when the joint goes) unless asked to.
TEST(JointTest, JoinedBodiesDoNotCollide) {
  for (bool enableCollision : {false, true}) {
    SCOPED_TRACE(enableCollision);
    Runtime rt;
    Rigidbody* a = Box({0, 5, 0}, {1, 1, 1}, 1, "A");
    a->SetIsKinematic(true);
    Rigidbody* b = Box({1.001f, 5, 0}, {1, 1, 1}, 1, "B");
    auto* log = a->GetGameObject()->AddComponent<ContactLog>();
    auto* j = b->GetGameObject()->AddComponent<HingeJoint>();
    j->SetAnchor({-0.5f, 0.5f, 0});
    j->SetAxis({0, 0, 1});
    j->SetLimits(-90, 0);  // B may only drop, turning about the top edge into A (resting at -45)
    j->SetEnableCollision(enableCollision);
    j->SetConnectedBody(a);
    Steps(rt, 50);
    auto* ca = a->GetGameObject()->GetComponent<BoxCollider>();
    auto* cb = b->GetGameObject()->GetComponent<BoxCollider>();
    EXPECT_EQ(Physics::GetIgnoreCollision(ca, cb), !enableCollision);
    if (enableCollision) {
      // Its corner meets A's side and holds it short of the limit.
      EXPECT_GT(log->Count("CollisionEnter"), 0);
      EXPECT_GT(j->Angle(), -80);
    } else {
      // Swings down through A, its centre below the edge it hangs from.
      EXPECT_EQ(log->Count("CollisionEnter"), 0);
      EXPECT_LT(j->Angle(), -30);
    }
    DestroyImmediate(j);
    EXPECT_FALSE(Physics::GetIgnoreCollision(ca, cb));
  }
}

// A collider added to a joined body rebuilds its compound and moves its centre
// of mass; it is taken out and put back; it turns kinematic and dynamic; the
// origin moves under it. The chain stays joined through all of it.
TEST(JointTest, JointFollowsWhatItsBodiesGoThrough) {
  Runtime rt;
  auto* focus = GameObject::Create("Focus");
  Physics::SetFocus(focus->GetTransform());
  std::vector<ConeTwistJoint*> chain = MakeChain({0, 5, 0}, 3);
  Rigidbody* middle = chain[1]->GetGameObject()->GetComponent<Rigidbody>();
  Steps(rt, 30);
  auto settledJoined = [&](const char* what) {
    SCOPED_TRACE(what);
    Steps(rt, 100);
    for (auto* j : chain) {
      EXPECT_TRUE(j->IsHolding());
      // Each link shows its own simulated pose, also when the link above it
      // is written after it (as once it has been taken out and put back).
      Rigidbody* rb = j->GetGameObject()->GetComponent<Rigidbody>();
      EXPECT_LT(glm::length(rb->GetTransform()->Position() - rb->Position()), 1e-3f);
    }
    EXPECT_LT(MaxSeparation(chain), 0.005f);
  };
  auto* extra = GameObject::Create("Weight");
  extra->GetTransform()->SetParent(middle->GetTransform(), false);
  extra->GetTransform()->SetLocalPosition({0.15f, -0.3f, 0});
  extra->AddComponent<SphereCollider>()->SetRadius(0.1f);
  settledJoined("collider added");
  DestroyImmediate(extra);
  settledJoined("collider removed");
  middle->SetEnabled(false);
  Steps(rt, 5);
  EXPECT_FALSE(chain[1]->IsHolding());
  EXPECT_FALSE(chain[2]->IsHolding());
  middle->SetEnabled(true);
  settledJoined("body taken out and put back");
  middle->SetIsKinematic(true);
  middle->SetUseGravity(false);
  Steps(rt, 10);
  middle->SetIsKinematic(false);
  middle->SetUseGravity(true);
  settledJoined("kinematic and back");
  const uint32_t shifts = PhysicsWorld::Get().OriginShifts();
  focus->GetTransform()->SetPosition({3000, 0, 0});
  settledJoined("origin moved");
  EXPECT_GT(PhysicsWorld::Get().OriginShifts(), shifts);
}

// Destroying either body, the joint or everything at once, in every order,
// leaves nothing dangling (ASan watches) and the rest simulating.
TEST(JointTest, DestructionInAnyOrder) {
  enum What { ConnectedBody, OwnBody, TheJoint, ConnectedObject, OwnObject, Everything };
  for (What first : {ConnectedBody, OwnBody, TheJoint, ConnectedObject, OwnObject, Everything}) {
    for (bool deferred : {false, true}) {
      SCOPED_TRACE(testing::Message() << first << (deferred ? " deferred" : ""));
      Runtime rt;
      Rigidbody* anchor = nullptr;
      std::vector<ConeTwistJoint*> chain = MakeChain({0, 5, 0}, 3, &anchor);
      Rigidbody* witness = Box({5, 20, 0}, {0.2f, 0.2f, 0.2f}, 1, "Witness");  // falls freely throughout
      Steps(rt, 10);
      ConeTwistJoint* j = chain[1];
      Ref<ConeTwistJoint> top = chain[0];  // survives unless its object or the anchor goes
      const float witnessBefore = witness->GetTransform()->Position().y;
      Object* target = nullptr;
      switch (first) {
        case ConnectedBody: target = j->ConnectedBody(); break;
        case OwnBody: target = j->GetGameObject()->GetComponent<Rigidbody>(); break;
        case TheJoint: target = j; break;
        case ConnectedObject: target = j->ConnectedBody()->GetGameObject(); break;
        case OwnObject: target = j->GetGameObject(); break;
        case Everything: target = anchor->GetGameObject(); break;
      }
      if (deferred) Destroy(target);
      else DestroyImmediate(target);
      Steps(rt, 50);
      EXPECT_LT(witness->GetTransform()->Position().y, witnessBefore - 1) << "the world stopped stepping";
      for (Rigidbody* body : FindObjectsOfType<Rigidbody>()) {
        const Vec3 p = body->GetTransform()->Position();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << body->GetGameObject()->Name();
      }
      const bool topKept = first != ConnectedObject && first != Everything;
      EXPECT_EQ(static_cast<bool>(top), topKept);
      // Its own body is the one destroyed in the first case; otherwise it holds on.
      if (ConeTwistJoint* kept = top.Get(); kept && first != ConnectedBody) {
        EXPECT_TRUE(kept->IsHolding());
        EXPECT_LT(MaxSeparation({kept}), 0.01f);  // still hanging from the anchor
      }
    }
  }
  // The world itself goes with joints still in it.
  Runtime rt;
  MakeChain({0, 5, 0}, 2);
  Steps(rt, 5);
}

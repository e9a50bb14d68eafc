/*
 * Keeps hinge and cone twist joints in step with the Bullet constraints that carry them out.
 * Enabling a joint registers a JointState and records the rest pose; setters and body changes only
 * mark it dirty, and StepJoints builds the constraint before the next step. Build always starts
 * with TearDown, so a rebuild leaves nothing of the old constraint behind. The angle queries work
 * from the current body rotations relative to the rest pose, in the same joint frame that Build
 * gives to Bullet.
 */
#include "engine/physics/Joint.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

namespace Engine {
namespace PhysicsDetail {

// A joint registered with the world, and the Bullet constraint built for it.
struct JointState {
  Joint* joint = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  BodyState* own = nullptr;  // as built
  BodyState* connected = nullptr;
  btTransform frameOwn = btTransform::getIdentity();  // in each body's centre-of-mass frame
  btTransform frameConnected = btTransform::getIdentity();
  // Set even when no constraint could be built, so that the body's arrival can find the joint.
  const Rigidbody* key = nullptr;                                // listed under this connected body
  std::vector<std::pair<Ref<Collider>, Ref<Collider>>> ignored;  // pairs this joint turned off
  bool dirty = false;
  size_t index = 0;  // in JointSet::all
};

// Owns the states of all registered joints. The dirty list holds Refs because a joint may be
// destroyed before its turn, and byConnected finds joints that sit on another object than the body
// they connect to.
struct JointSet {
  std::vector<std::unique_ptr<JointState>> all;
  std::vector<Ref<Joint>> dirty;  // to be built before the next step
  std::unordered_map<const Rigidbody*, std::vector<JointState*>> byConnected;
};

void JointSetDeleter::operator()(JointSet* set) const { delete set; }

namespace {

constexpr int kJointIterations = 30;
constexpr float kJointErp = 0.8f;

JointSet& SetOf(WorldImpl& w) {
  if (!w.joints) w.joints.reset(new JointSet());
  return *w.joints;
}

// Drops the map entry with its last joint, so no key stays behind for a body without joints.
void Unlist(JointSet& set, JointState* s) {
  if (!s->key) return;
  auto it = set.byConnected.find(s->key);
  if (it != set.byConnected.end()) {
    std::erase(it->second, s);
    if (it->second.empty()) set.byConnected.erase(it);
  }
  s->key = nullptr;
}

// Turns back on only the pairs this joint turned off, skipping those where a collider has since
// been destroyed.
void RestoreCollisions(JointState* s) {
  for (auto& [a, b] : s->ignored)
    if (a && b) Physics::IgnoreCollision(a.Get(), b.Get(), false);
  s->ignored.clear();
}

// Takes the constraint out of the world before freeing it, as Bullet keeps a raw pointer. The key
// stays, so a joint whose body went away is still found when that body returns.
void TearDown(WorldImpl& w, JointState* s) {
  if (s->constraint) {
    w.world->removeConstraint(s->constraint.get());
    s->constraint.reset();
    // The bodies may have come to rest held by the joint.
    if (s->own) s->own->body->activate(true);
    if (s->connected) s->connected->body->activate(true);
  }
  s->own = s->connected = nullptr;
  RestoreCollisions(s);
}

void MarkDirty(JointSet& set, JointState* s) {
  if (s->dirty) return;
  s->dirty = true;
  set.dirty.emplace_back(s->joint);
}

// Every joint that holds or wants to hold this body.
template <class F>
void ForJointsOf(WorldImpl& w, Rigidbody* rb, F&& f) {
  if (!w.joints) return;
  JointSet& set = *w.joints;
  for (Joint* j : rb->GetGameObject()->GetComponents<Joint>())
    if (JointState* s = j->StateInternal()) f(set, s);
  if (auto it = set.byConnected.find(rb); it != set.byConnected.end()) {
    const std::vector<JointState*> list = it->second;  // f may unlist
    for (JointState* s : list) f(set, s);
  }
}

// Maps a point from the object's scaled axes to the centre-of-mass frame Bullet uses. With com (0,
// 1, 0) and scale 2, a point at height 3 ends up at height 1.
btTransform ComOffset(const BodyState* b) {
  return btTransform(btQuaternion::getIdentity(), ToBt(-(b->com * b->rb->GetTransform()->LossyScale())));
}

void Build(WorldImpl& w, JointSet& set, JointState* s) {
  TearDown(w, s);
  Joint* j = s->joint;
  Rigidbody* ownRb = j->GetGameObject()->GetComponent<Rigidbody>();
  Rigidbody* connRb = j->ConnectedBody();
  // Relisted before the early returns below, so a joint whose connected body is not in the world
  // yet gets marked by JointsBodyAdded later.
  if (connRb != s->key) {
    Unlist(set, s);
    if (connRb) {
      s->key = connRb;
      set.byConnected[connRb].push_back(s);
    }
  }
  if (!ownRb || !connRb || ownRb == connRb) return;
  BodyState* own = ownRb->StateInternal();
  BodyState* conn = connRb->StateInternal();
  if (!own || !conn) return;  // built again when the body comes back
  const Quat frame = j->FrameRotation();
  const Vec3 anchor = j->Anchor() * ownRb->GetTransform()->LossyScale();
  // The same anchor seen from the connected body, through the rest pose. Both frames therefore
  // coincide in the pose the joint was captured in.
  const Vec3 connAnchor = j->RestPositionInternal() + j->RestRotationInternal() * anchor;
  s->frameOwn = ComOffset(own) * btTransform(ToBt(frame), ToBt(anchor));
  s->frameConnected = ComOffset(conn) * btTransform(ToBt(j->RestRotationInternal() * frame), ToBt(connAnchor));
  btRigidBody& a = *conn->body;  // the connected body is Bullet's first
  btRigidBody& b = *own->body;
  constexpr float kRad = 3.14159265f / 180.0f;
  if (j->JointKind() == Joint::Kind::Hinge) {
    auto* h = static_cast<HingeJoint*>(j);
    // The hinge takes the own body first and the cone twist below the connected one; each frame
    // must keep the same place as its body.
    auto c = std::make_unique<btHingeConstraint>(b, a, s->frameOwn, s->frameConnected, false);
    // Limits stop the limb without bouncing it back.
    if (h->UseLimits()) c->setLimit(h->MinAngle() * kRad, h->MaxAngle() * kRad, 0.9f, 0.5f, 0.0f);
    s->constraint = std::move(c);
  } else {
    auto* ct = static_cast<ConeTwistJoint*>(j);
    auto c = std::make_unique<btConeTwistConstraint>(a, b, s->frameConnected, s->frameOwn);
    c->setLimit(ct->Swing1Limit() * kRad, ct->Swing2Limit() * kRad, ct->TwistLimit() * kRad, 1.0f, 0.3f, 1.0f);
    s->constraint = std::move(c);
  }
  // Chains of light bodies (a figure's limbs) sag and stretch with the world's
  // few iterations: joints take more, and pull their anchors together harder.
  s->constraint->setOverrideNumSolverIterations(kJointIterations);
  // The hinge takes the parameter with axis -1, whereas the cone twist is set on its three linear
  // axes.
  if (j->JointKind() == Joint::Kind::Hinge) s->constraint->setParam(BT_CONSTRAINT_ERP, kJointErp, -1);
  else
    for (int axis = 0; axis < 3; ++axis) s->constraint->setParam(BT_CONSTRAINT_ERP, kJointErp, axis);
  w.world->addConstraint(s->constraint.get(), false);
  // Recorded only once the constraint exists, so TearDown and the body callbacks see these as the
  // bodies it was built with.
  s->own = own;
  s->connected = conn;
  a.activate(true);
  b.activate(true);
  if (j->EnableCollision()) return;
  // Off through the world's own pair ignoring, so queries and reports agree.
  for (ColliderState* x : own->colliders)
    for (ColliderState* y : conn->colliders) {
      // Pairs already ignored are not recorded; otherwise tearing down the joint would turn on a
      // collision that something else had turned off.
      if (x->trigger || y->trigger || Physics::GetIgnoreCollision(x->collider, y->collider)) continue;
      Physics::IgnoreCollision(x->collider, y->collider, true);
      s->ignored.emplace_back(x->collider, y->collider);
    }
}

}  // namespace

void JointsBodyAdded(WorldImpl& w, Rigidbody* rb) {
  ForJointsOf(w, rb, [](JointSet& set, JointState* s) { MarkDirty(set, s); });
}

// Acts at once rather than marking, because the constraint must not outlive the body it refers to.
void JointsBodyRemoved(WorldImpl& w, BodyState* b) {
  ForJointsOf(w, b->rb, [&w, b](JointSet&, JointState* s) {
    if (s->own == b || s->connected == b) TearDown(w, s);
  });
}

// Marks only joints built with this body state; their constraints and frames come from the old
// body.
void JointsBodyRebuilt(WorldImpl& w, BodyState* b) {
  ForJointsOf(w, b->rb, [b](JointSet& set, JointState* s) {
    if (s->own == b || s->connected == b) MarkDirty(set, s);
  });
}

void StepJoints(WorldImpl& w) {
  if (!w.joints || w.joints->dirty.empty()) return;
  JointSet& set = *w.joints;
  // Taken out of the set first, so a joint marked during the loop goes into a fresh list for the
  // next call.
  const std::vector<Ref<Joint>> dirty = std::move(set.dirty);
  set.dirty.clear();
  for (const Ref<Joint>& ref : dirty)
    if (Joint* j = ref.Get())
      if (JointState* s = j->StateInternal(); s && s->dirty) {
        // The flag also absorbs double entries: a joint disabled and enabled again before a step
        // is listed twice, but the second entry finds the flag cleared.
        s->dirty = false;
        Build(w, set, s);
      }
}

// Clears each joint's state pointer before the states are freed, so later setters and destructors
// find null and do nothing.
void ReleaseJoints(WorldImpl& w) {
  if (!w.joints) return;
  for (auto& s : w.joints->all) {
    if (s->constraint) w.world->removeConstraint(s->constraint.get());
    s->constraint.reset();
    s->joint->SetStateInternal(nullptr);
  }
  w.joints.reset();
}

}  // namespace PhysicsDetail

using namespace PhysicsDetail;

namespace {

WorldImpl* WorldOf() {
  PhysicsWorld* w = PhysicsWorld::Find();
  return w ? &w->Impl() : nullptr;
}

// Removes by swapping with the last entry: taking index 0 of three moves the third state to 0 and
// updates its index. The pop frees the state, which is why the joint's pointer is cleared first.
void Unregister(WorldImpl& w, Joint* j) {
  JointState* s = j->StateInternal();
  if (!s || !w.joints) return;
  JointSet& set = *w.joints;
  TearDown(w, s);
  Unlist(set, s);
  j->SetStateInternal(nullptr);
  const size_t i = s->index;
  if (i < set.all.size() && set.all[i].get() == s) {
    std::swap(set.all[i], set.all.back());
    set.all[i]->index = i;
    set.all.pop_back();
  }
}

constexpr float kDeg = 180.0f / 3.14159265f;

// Brings an angle into -180 to 180 by whole turns: 350 becomes -10. Both ends are left as they
// are.
float Wrap(float degrees) {
  while (degrees > 180) degrees -= 360;
  while (degrees < -180) degrees += 360;
  return degrees;
}

// The arguments become the matrix columns, so they must be orthonormal and right-handed to give a
// valid rotation.
Quat Basis(const Vec3& x, const Vec3& y, const Vec3& z) { return glm::normalize(glm::quat_cast(glm::mat3(x, y, z))); }

// Zero-length, NaN and infinite vectors give the fallback, which must itself be a unit vector.
Vec3 UnitOr(const Vec3& v, const Vec3& fallback) {
  const float len = glm::length(v);
  return len > 1e-6f && std::isfinite(len) ? v / len : fallback;
}

// Any unit vector normal to n.
Vec3 Normal(const Vec3& n) {
  // Avoids crossing with a nearly parallel axis, whose product would be too short to normalize.
  // For n = (1, 0, 0) this picks Y and returns (0, 0, 1).
  const Vec3 other = std::abs(n.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
  return glm::normalize(glm::cross(n, other));
}

}  // namespace

Joint::~Joint() {
  if (state_)
    if (WorldImpl* w = WorldOf()) Unregister(*w, this);
}

void Joint::OnEnable() {
  WorldImpl& w = PhysicsWorld::Get().Impl();
  JointSet& set = SetOf(w);
  auto s = std::make_unique<JointState>();
  s->joint = this;
  s->index = set.all.size();
  state_ = s.get();
  set.all.push_back(std::move(s));
  // The pose at the moment of enabling becomes the rest pose from which angles and limits are
  // measured.
  CaptureRest();
  MarkDirty(set, state_);
}

void Joint::OnDisable() {
  if (WorldImpl* w = WorldOf()) Unregister(*w, this);
}

void Joint::CaptureRest() {
  restPosition_ = Vec3(0.0f);
  restRotation_ = Math::Identity();
  Rigidbody* conn = connectedBody_.Get();
  if (!conn) return;
  // Along the hierarchy where the connected body is above: exact far from the origin too.
  RelativePose(GetTransform(), conn->GetTransform(), restPosition_, restRotation_);
}

void Joint::ChangedInternal() {
  if (!state_) return;
  if (WorldImpl* w = WorldOf()) MarkDirty(SetOf(*w), state_);
}

void Joint::SetConnectedBody(Rigidbody* body) {
  connectedBody_.Reset(body);
  // A new body needs a new rest pose. While the joint is disabled this can wait, as OnEnable
  // captures it.
  if (state_) CaptureRest();
  ChangedInternal();
}

void Joint::SetAnchor(const Vec3& anchor) {
  anchor_ = anchor;
  ChangedInternal();
}

void Joint::SetEnableCollision(bool enable) {
  enableCollision_ = enable;
  ChangedInternal();
}

bool Joint::IsHolding() const { return state_ && state_->constraint; }

// How far the two anchor points have drifted apart. Both are in Bullet space, so the floating
// origin cancels out; a joint without a constraint reports 0.
float Joint::AnchorSeparation() const {
  if (!IsHolding()) return 0;
  const btVector3 a = state_->own->body->getWorldTransform() * state_->frameOwn.getOrigin();
  const btVector3 b = state_->connected->body->getWorldTransform() * state_->frameConnected.getOrigin();
  return (a - b).length();
}

Quat Joint::RelativeRotation() const {
  Rigidbody* own = GetGameObject()->GetComponent<Rigidbody>();
  Rigidbody* conn = connectedBody_.Get();
  if (!own || !conn) return Math::Identity();
  // conn times rest is where the own body would be had it not turned, so this is the rotation
  // since rest. Conjugating by the frame expresses it in joint axes; at rest the result is
  // identity.
  const Quat moved = glm::inverse(conn->Rotation() * restRotation_) * own->Rotation();
  const Quat frame = FrameRotation();
  return glm::normalize(glm::inverse(frame) * moved * frame);
}

// ---------------------------------------------------------------- hinge

void HingeJoint::SetAxis(const Vec3& axis) {
  axis_ = axis;
  ChangedInternal();
}

void HingeJoint::SetUseLimits(bool use) {
  useLimits_ = use;
  ChangedInternal();
}

void HingeJoint::SetLimits(float minDegrees, float maxDegrees) {
  // Swapped first, then clamped: 200 and -30 become -30 and 200, and end as -30 to 180.
  if (!(minDegrees <= maxDegrees)) {
    Log::Warning("[HingeJoint] {}: limits {} > {}, swapped", GetGameObject()->Name(), minDegrees, maxDegrees);
    std::swap(minDegrees, maxDegrees);
  }
  min_ = std::clamp(minDegrees, -180.0f, 180.0f);
  max_ = std::clamp(maxDegrees, -180.0f, 180.0f);
  ChangedInternal();
}

// Bullet's hinge turns about the frame's Z, so the axis goes there. X can be any normal, since
// build and angle query use the same frame.
Quat HingeJoint::FrameRotation() const {
  const Vec3 z = UnitOr(axis_, Vec3(1, 0, 0));
  const Vec3 x = Normal(z);
  return Basis(x, glm::cross(z, x), z);
}

float HingeJoint::Angle() const {
  const Quat q = RelativeRotation();
  // q and -q are the same rotation but can differ by a full turn here: z = w = -0.707 gives -270,
  // which Wrap turns into 90.
  return Wrap(2 * std::atan2(q.z, q.w) * kDeg);
}

// ---------------------------------------------------------------- cone twist

void ConeTwistJoint::SetTwistAxis(const Vec3& axis) {
  twistAxis_ = axis;
  ChangedInternal();
}

void ConeTwistJoint::SetSwingAxis(const Vec3& axis) {
  swingAxis_ = axis;
  ChangedInternal();
}

void ConeTwistJoint::SetLimits(float swing1Degrees, float swing2Degrees, float twistDegrees) {
  swing1_ = std::clamp(swing1Degrees, 0.0f, 180.0f);
  swing2_ = std::clamp(swing2Degrees, 0.0f, 180.0f);
  twist_ = std::clamp(twistDegrees, 0.0f, 180.0f);
  ChangedInternal();
}

Quat ConeTwistJoint::FrameRotation() const {
  const Vec3 x = UnitOr(twistAxis_, Vec3(0, -1, 0));
  // Removes the part along the twist axis. With X = (0, -1, 0), a swing axis of (1, 1, 0) leaves
  // (1, 0, 0); a parallel one leaves nothing, so any normal is used.
  Vec3 z = swingAxis_ - x * glm::dot(swingAxis_, x);
  z = glm::length(z) > 1e-4f ? glm::normalize(z) : Normal(x);
  return Basis(x, glm::cross(z, x), z);
}

namespace {
// The rotation split into a twist about X (applied first) and a swing of X.
void SwingTwist(const Quat& q, Quat& swing, Quat& twist) {
  // Keeps only the X part of q. It vanishes for a half-turn swing, where the twist is undefined
  // and identity is used. Then q equals swing times twist.
  twist = Quat(q.w, q.x, 0, 0);
  const float len = glm::length(twist);
  twist = len > 1e-6f ? twist / len : Math::Identity();
  swing = q * glm::inverse(twist);
}
}  // namespace

float ConeTwistJoint::SwingAngle() const {
  Quat swing, twist;
  SwingTwist(RelativeRotation(), swing, twist);
  // The absolute value treats q and -q alike, giving 0 to 180, and the min keeps rounding above 1
  // from making acos return NaN.
  return 2 * std::acos(std::min(1.0f, std::abs(swing.w))) * kDeg;
}

float ConeTwistJoint::TwistAngle() const {
  Quat swing, twist;
  SwingTwist(RelativeRotation(), swing, twist);
  return Wrap(2 * std::atan2(twist.x, twist.w) * kDeg);
}

// The limit in the direction of the present swing, on an ellipse with the two limits as half-axes.
// A swing purely about Z gives swing1_, one purely about Y swing2_. With limits 60 and 30, a swing
// midway between the axes gives about 38.
float ConeTwistJoint::SwingLimitNow() const {
  Quat swing, twist;
  SwingTwist(RelativeRotation(), swing, twist);
  // Swing 1 turns about Z, swing 2 about Y.
  const float y = swing.y, z = swing.z;
  const float len = std::sqrt(y * y + z * z);
  // Without a swing there is no direction, so the tighter limit is returned.
  if (len < 1e-6f) return std::min(swing1_, swing2_);
  const float ay = y / len, az = z / len;
  // The small floor keeps the division below from becoming 0/0 when a limit is zero.
  const float s1 = std::max(swing1_, 1e-3f), s2 = std::max(swing2_, 1e-3f);
  return s1 * s2 / std::sqrt(ay * ay * s1 * s1 + az * az * s2 * s2);
}

}  // namespace Engine

/*
 * Passes a body's settings, velocities, forces and move requests on to its Bullet body. state_ is
 * the link: the world sets it when the component is enabled and clears it on removal, and while it
 * is null settings are only stored, forces are dropped and poses come from the transform. Mass,
 * gravity, kinematic and constraint changes are stored first, then applied together by
 * ApplyBodySettings. Forces and velocities reach Bullet at once, while MovePosition and
 * MoveRotation leave a request in the state. World points are converted through the floating
 * origin.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/PhysicsWorld.h"

namespace Engine {

using namespace PhysicsDetail;

namespace {
// Null when there is no physics world, which teardown has to allow for.
WorldImpl* CurrentWorld() {
  PhysicsWorld* w = PhysicsWorld::Find();
  return w ? &w->Impl() : nullptr;
}
}  // namespace

Rigidbody::~Rigidbody() {
  // A normal disable has already cleared state_, so this acts only if the body is still
  // registered.
  if (state_)
    if (WorldImpl* w = CurrentWorld()) w->RemoveBody(this);
}

void Rigidbody::OnEnable() { PhysicsWorld::Get().Impl().AddBody(this); }

void Rigidbody::OnDisable() {
  if (WorldImpl* w = CurrentWorld()) w->RemoveBody(this);
}

void Rigidbody::SetMass(float mass) {
  // Stored as given; the lower limit is applied only to the Bullet body, so Mass() returns what
  // was set.
  mass_ = mass;
  if (state_) PhysicsWorld::Get().Impl().ApplyBodySettings(state_);
}

void Rigidbody::SetUseGravity(bool use) {
  useGravity_ = use;
  if (state_) PhysicsWorld::Get().Impl().ApplyBodySettings(state_);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
  // Without this, setting the same value again would take the body out of the world and wake it.
  if (kinematic == isKinematic_) return;
  isKinematic_ = kinematic;
  if (!state_) return;
  WorldImpl& w = PhysicsWorld::Get().Impl();
  // Turning kinematic zeroes both velocities, and turning back does not restore them.
  w.ApplyBodySettings(state_);
  // A kinematic body follows its transform from the next step on.
  for (ColliderState* s : state_->colliders)
    if (s->object) w.PlaceOwnObject(s);
}

void Rigidbody::SetInterpolation(RigidbodyInterpolation mode) {
  interpolation_ = mode;
  // Both ends of the interpolation jump to the simulated pose, so the new mode does not blend from
  // an old one.
  if (state_) state_->prevPose = state_->curPose = state_->body->getWorldTransform();
}

void Rigidbody::SetConstraints(uint32_t constraints) {
  constraints_ = constraints;
  if (state_) PhysicsWorld::Get().Impl().ApplyBodySettings(state_);
}

void Rigidbody::SetFreezeRotation(bool freeze) {
  SetConstraints(freeze ? (constraints_ | kFreezeRotation) : (constraints_ & ~static_cast<uint32_t>(kFreezeRotation)));
}

Vec3 Rigidbody::Velocity() const { return state_ ? ToGlm(state_->body->getLinearVelocity()) : Vec3(0.0f); }

void Rigidbody::SetVelocity(const Vec3& v) {
  if (!state_ || isKinematic_) return;
  state_->body->setLinearVelocity(ToBt(v));
  // A zero velocity does not wake the body, so stopping one that sleeps leaves it asleep.
  if (glm::dot(v, v) > 0) state_->body->activate(true);
}

Vec3 Rigidbody::AngularVelocity() const { return state_ ? ToGlm(state_->body->getAngularVelocity()) : Vec3(0.0f); }

void Rigidbody::SetAngularVelocity(const Vec3& w) {
  if (!state_ || isKinematic_) return;
  state_->body->setAngularVelocity(ToBt(w));
  if (glm::dot(w, w) > 0) state_->body->activate(true);
}

// The state holds the centre in use, which may come from the colliders; com_ is only the last one
// set by hand.
Vec3 Rigidbody::CenterOfMass() const { return state_ ? state_->com : com_; }

void Rigidbody::SetCenterOfMass(const Vec3& local) {
  customCom_ = true;
  com_ = local;
  if (state_) {
    WorldImpl& w = PhysicsWorld::Get().Impl();
    w.MarkBodyDirty(state_);
    // state_->com is not written here, so the queued body is flushed now instead of being left for
    // later.
    w.Flush();
  }
}

void Rigidbody::ResetCenterOfMass() {
  customCom_ = false;
  if (state_) {
    WorldImpl& w = PhysicsWorld::Get().Impl();
    w.MarkBodyDirty(state_);
    w.Flush();
  }
}

Vec3 Rigidbody::WorldCenterOfMass() const {
  // Bullet puts a body's origin at its centre of mass, so no offset is needed.
  if (state_) return PhysicsWorld::Get().Impl().origin.ToWorld(state_->body->getWorldTransform().getOrigin());
  return GetTransform()->TransformPoint(com_);
}

Vec3 Rigidbody::Position() const {
  if (!state_) return GetTransform()->Position();
  const btTransform& t = state_->body->getWorldTransform();
  // Steps back from the centre of mass to the object's own origin. With a centre of (0, 1, 0),
  // scale 2, no rotation and the body at y = 5, the object is at y = 3.
  return PhysicsWorld::Get().Impl().origin.ToWorld(t.getOrigin() -
                                                   t.getBasis() * ToBt(state_->com * GetTransform()->LossyScale()));
}

Quat Rigidbody::Rotation() const {
  if (!state_) return GetTransform()->Rotation();
  return glm::normalize(ToGlm(state_->body->getWorldTransform().getRotation()));
}

// Goes through the transform, not the Bullet body, so Position(), which reads the body, does not
// get its answer from this write.
void Rigidbody::SetPosition(const Vec3& p) { GetTransform()->SetPosition(p); }
void Rigidbody::SetRotation(const Quat& q) { GetTransform()->SetRotation(q); }

void Rigidbody::MovePosition(const Vec3& p) {
  if (!state_) {
    GetTransform()->SetPosition(p);
    return;
  }
  state_->hasMovePosition = true;
  // Kept in world space, because the floating origin may shift before MoveTarget converts it. A
  // second request before then replaces the first.
  state_->movePosition = p;
}

void Rigidbody::MoveRotation(const Quat& q) {
  if (!state_) {
    GetTransform()->SetRotation(q);
    return;
  }
  state_->hasMoveRotation = true;
  state_->moveRotation = glm::normalize(q);
}

// For a 2 kg body and a value of 10: Force accelerates it by 5 m/s², Acceleration by 10; Impulse
// adds 5 m/s at once, VelocityChange 10.
void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  if (!state_ || isKinematic_) return;
  btRigidBody* b = state_->body.get();
  const btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force: b->applyCentralForce(f); break;
    case ForceMode::Acceleration: b->applyCentralForce(f * mass_); break;
    case ForceMode::Impulse: b->applyCentralImpulse(f); break;
    // Setting a velocity bypasses Bullet's linear factor, so it is multiplied in by hand to keep
    // frozen axes still.
    case ForceMode::VelocityChange: b->setLinearVelocity(b->getLinearVelocity() + f * b->getLinearFactor()); break;
  }
  b->activate(true);
}

void Rigidbody::AddRelativeForce(const Vec3& localForce, ForceMode mode) { AddForce(Rotation() * localForce, mode); }

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
  if (!state_ || isKinematic_) return;
  btRigidBody* b = state_->body.get();
  const btVector3 t = ToBt(torque);
  // Acceleration and velocity-change modes ignore the inertia, like their linear forms ignore the mass.
  const btMatrix3x3& invI = b->getInvInertiaTensorWorld();
  switch (mode) {
    case ForceMode::Force: b->applyTorque(t); break;
    // Inverting the inverse gives the inertia itself. With 4 about an axis, a request of 3 rad/s²
    // becomes a torque of 12, which the solver divides by 4 again.
    case ForceMode::Acceleration: b->applyTorque(invI.inverse() * t); break;
    case ForceMode::Impulse: b->applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor()); break;
  }
  b->activate(true);
}

void Rigidbody::AddRelativeTorque(const Vec3& localTorque, ForceMode mode) {
  AddTorque(Rotation() * localTorque, mode);
}

// A force off the centre also turns the body: (0, 0, 10) applied at (2, 0, 0) from the centre of
// mass adds a torque of (0, -20, 0).
void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
  if (!state_ || isKinematic_) return;
  btRigidBody* b = state_->body.get();
  const btVector3 rel = PhysicsWorld::Get().Impl().origin.ToLocal(worldPoint) - b->getWorldTransform().getOrigin();
  btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force: b->applyForce(f, rel); break;
    // Only the mass is cancelled out; the turning part still depends on the inertia, unlike in
    // AddTorque.
    case ForceMode::Acceleration: b->applyForce(f * mass_, rel); break;
    case ForceMode::Impulse: b->applyImpulse(f, rel); break;
    case ForceMode::VelocityChange: b->applyImpulse(f * mass_, rel); break;
  }
  b->activate(true);
}

Vec3 Rigidbody::GetPointVelocity(const Vec3& worldPoint) const {
  if (!state_) return Vec3(0.0f);
  const btRigidBody* b = state_->body.get();
  // Adds the spin to the linear velocity: turning at 2 rad/s about Y, a point 3 m out along X
  // moves at 6 m/s from the spin alone.
  return ToGlm(b->getVelocityInLocalPoint(PhysicsWorld::Get().Impl().origin.ToLocal(worldPoint) -
                                          b->getWorldTransform().getOrigin()));
}

void Rigidbody::Sleep() {
  if (!state_ || isKinematic_) return;
  btRigidBody* b = state_->body.get();
  // The velocities are cleared so that a later wake starts from rest.
  b->setLinearVelocity(btVector3(0, 0, 0));
  b->setAngularVelocity(btVector3(0, 0, 0));
  b->forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  if (state_) state_->body->activate(true);
}

bool Rigidbody::IsSleeping() const {
  // Kinematic bodies have deactivation disabled, so they never count as asleep.
  return state_ && !isKinematic_ && state_->body->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace Engine

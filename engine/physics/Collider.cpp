/*
 * Registers a collider with the physics world while it is enabled and forwards changes of its
 * settings to it. The world's record, state_, links the two: without it, change notices do
 * nothing, and queries fall back on the transform hierarchy. Changes are only marked at first, so
 * the queries flush pending work before reading body or shape data.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"

namespace Engine {

using namespace PhysicsDetail;

Collider::~Collider() {
  if (state_)
    if (PhysicsWorld* w = PhysicsWorld::Find()) w->Impl().RemoveCollider(this, true);
}

void Collider::OnEnable() { PhysicsWorld::Get().Impl().AddCollider(this); }

void Collider::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::Find()) w->Impl().RemoveCollider(this, false);
}

void Collider::OnDestroy() {
  if (PhysicsWorld* w = PhysicsWorld::Find()) w->Impl().RemoveCollider(this, true);
}

void Collider::OnTransformParentChanged() { ShapeChangedOwnerOnly(); }

void Collider::ShapeChangedOwnerOnly() {
  if (!state_) return;
  PhysicsWorld::Get().Impl().MarkDirty(state_);
}

void Collider::ShapeChanged() {
  if (state_) PhysicsWorld::Get().Impl().ColliderChanged(this);
}

void Collider::SetIsTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  ShapeChanged();
}

Rigidbody* Collider::AttachedRigidbody() const {
  if (state_) {
    // The flush can regroup colliders or replace state_, so the next line tests the pointer again.
    if (state_->dirty) PhysicsWorld::Get().Impl().Flush();
    return state_ && state_->body ? state_->body->rb : nullptr;
  }
  return GetComponentInParent<Rigidbody>();
}

int Collider::Layer() const { return GetGameObject()->Layer(); }

Bounds Collider::GetBounds() const {
  Bounds out;
  out.center = GetTransform()->Position();
  if (!state_) return out;
  PhysicsWorld::Get().Impl().Flush();
  if (!state_ || !state_->shape) return out;
  btTransform pose;
  // An object of its own carries the pose; a compound part's pose is its body's pose times its
  // local offset.
  if (state_->object) pose = state_->object->getWorldTransform();
  else if (state_->body) pose = state_->body->body->getWorldTransform() * state_->local;
  else return out;
  btVector3 lo, hi;
  state_->shape->getAabb(pose, lo, hi);
  out.center = PhysicsWorld::Get().Impl().origin.ToWorld((lo + hi) * 0.5f);
  // Extents are half sizes: an AABB from 1 to 3 gives centre 2 and extent 1.
  out.extents = ToGlm((hi - lo) * 0.5f);
  return out;
}

}  // namespace Engine

// Bodies, colliders and wheels joining and leaving the world, and a body's
// settings (mass, kinematic, gravity, constraints) applied to its Bullet body.
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace Engine::PhysicsDetail {

namespace {
constexpr float kSleepLinear = 0.08f;
constexpr float kSleepAngular = 0.1f;
}  // namespace

// Builds the Bullet body with an empty compound and puts it in the world at the transform's pose.
// The colliders are only queued here; they join the compound when the dirty lists are worked
// through.
void WorldImpl::AddBody(Rigidbody* rb) {
  auto b = std::make_unique<BodyState>();
  b->rb = rb;
  b->compound = std::make_unique<btCompoundShape>(true, 4);
  btRigidBody::btRigidBodyConstructionInfo info(rb->Mass(), nullptr, b->compound.get(), btVector3(1, 1, 1));
  b->body = std::make_unique<btRigidBody>(info);
  b->body->setUserIndex(kKindBody);
  b->body->setUserPointer(b.get());
  b->body->setSleepingThresholds(kSleepLinear, kSleepAngular);
  b->body->setDamping(0, 0);
  // Must be set before the pose is taken, because BodyPoseFromTransform offsets by it.
  b->com = rb->HasCustomCenterOfMassInternal() ? rb->CustomCenterOfMassInternal() : Vec3(0.0f);
  const btTransform pose = BodyPoseFromTransform(b.get());
  b->body->setWorldTransform(pose);
  b->body->setInterpolationWorldTransform(pose);
  // Both ends of the interpolation start at the same pose, so the body is not shown sliding in
  // from elsewhere.
  b->prevPose = b->curPose = pose;
  // Counts the transform's present state as already taken in, as WritePose does after its own
  // writes.
  b->writtenVersion = rb->GetTransform()->Version();
  rb->SetStateInternal(b.get());
  // Moving the unique_ptr into the list does not move the BodyState, so this pointer and the
  // body's user pointer stay good.
  BodyState* raw = b.get();
  raw->index = bodies.size();
  bodies.push_back(std::move(b));
  ApplyBodySettings(raw);
  // Colliders below now belong to this body.
  for (Collider* c : rb->GetGameObject()->GetComponentsInChildren<Collider>(true))
    if (ColliderState* s = c->StateInternal()) MarkDirty(s);
  // MarkBodyDirty returns early on a set flag, so it is cleared first to make sure the body gets
  // queued.
  raw->shapeDirty = false;
  MarkBodyDirty(raw);
  JointsBodyAdded(*this, rb);
}

// Applies all settings at once and leaves the body in the world whether or not it was there
// before; AddBody relies on this to insert it. A dynamic body is also woken.
void WorldImpl::ApplyBodySettings(BodyState* b) {
  Rigidbody* rb = b->rb;
  btRigidBody* body = b->body.get();
  const bool inWorld = body->isInWorld();
  // Bullet sorts a body by its flags and filter group when it is added, so a change of kind needs
  // it taken out and put back.
  if (inWorld) world->removeRigidBody(body);
  int flags =
      body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (rb->IsKinematic()) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body->setCollisionFlags(flags);
    body->setMassProps(0, btVector3(0, 0, 0));
    body->updateInertiaTensor();     // else the solver still turns it by the inertia it had
    body->setCollisionFlags(flags);  // a zero mass marks the body static; it is kinematic
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    body->setCollisionFlags(flags);
    // Bullet takes a mass of zero to mean static, so a dynamic body keeps at least this much.
    const float mass = std::max(rb->Mass(), 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (b->compound->getNumChildShapes() > 0) b->compound->calculateLocalInertia(mass, inertia);
    if (!(inertia.x() > 0) || !(inertia.y() > 0) || !(inertia.z() > 0)) {
      // The sphere formula 0.4 * m * r * r with r = 0.5: a mass of 10 kg gives 1 on each axis. It
      // also steps in when any single axis comes out as zero.
      const float i = 0.4f * mass * 0.25f;  // a sphere of 0.5 m when there is no shape
      inertia = btVector3(i, i, i);
    }
    body->setMassProps(mass, inertia);
    // Bullet keeps the world inertia of the last step (a new body's is the
    // constructor's unit one) until the step ends: a torque before then (a car
    // coming back with spinning wheels) would spin the body wildly.
    body->updateInertiaTensor();
    // Bullet ignores ordinary state changes while deactivation is disabled, so a body that was
    // kinematic must be forced out of it or it could never sleep.
    if (body->getActivationState() == DISABLE_DEACTIVATION) body->forceActivationState(ACTIVE_TAG);
    body->activate(true);
  }
  const uint32_t cons = rb->Constraints();
  // A factor of 0 blocks that world axis. Freezing rotation on X and Z gives an angular factor of
  // (0, 1, 0), so the body turns only about Y.
  body->setLinearFactor(btVector3((cons & kFreezePositionX) ? 0 : 1, (cons & kFreezePositionY) ? 0 : 1,
                                  (cons & kFreezePositionZ) ? 0 : 1));
  body->setAngularFactor(btVector3((cons & kFreezeRotationX) ? 0 : 1, (cons & kFreezeRotationY) ? 0 : 1,
                                   (cons & kFreezeRotationZ) ? 0 : 1));
  // Group and mask are spelled out because Bullet's default puts kinematic bodies among the static
  // ones and keeps the two from meeting.
  if (rb->IsKinematic()) world->addRigidBody(body, btBroadphaseProxy::KinematicFilter, btBroadphaseProxy::AllFilter);
  else world->addRigidBody(body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  // Comes after the add, which itself hands world gravity to dynamic bodies. The flag keeps later
  // changes of world gravity away from bodies that opted out.
  if (rb->UseGravity()) {
    body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(world->getGravity());
  } else {
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(btVector3(0, 0, 0));
  }
  b->kinematicBuilt = rb->IsKinematic();
  // Attached triggers follow the body's kind (kinematic triggers meet static colliders too).
}

// Frees the BodyState, so no pointer to it may be used afterwards. Its colliders live on, detached
// and queued to find a new place.
void WorldImpl::RemoveBody(Rigidbody* rb) {
  BodyState* b = rb->StateInternal();
  if (!b) return;
  JointsBodyRemoved(*this, b);
  for (ColliderState* s : b->colliders) {
    if (s->object) {
      // The world holds a plain pointer to the object, so it has to leave before it is freed.
      world->removeCollisionObject(s->object.get());
      s->object.reset();
    }
    s->inCompound = false;
    s->body = nullptr;
    MarkDirty(s);
  }
  b->colliders.clear();
  // Bodies whose colliders sit below this one's parent may take them over.
  world->removeRigidBody(b->body.get());
  rb->SetStateInternal(nullptr);
  // The slot is emptied rather than erased, which keeps the dirtyIndex of the others right;
  // readers of the list must expect nulls.
  if (b->shapeDirty && b->dirtyIndex < dirtyBodies.size() && dirtyBodies[b->dirtyIndex] == b)
    dirtyBodies[b->dirtyIndex] = nullptr;
  const size_t i = b->index;
  if (i < bodies.size() && bodies[i].get() == b) {
    // Removal by swapping with the last: taking index 1 out of five moves the body at 4 into slot
    // 1, so its index must be rewritten.
    std::swap(bodies[i], bodies.back());
    bodies[i]->index = i;
    bodies.pop_back();
  }
}

void WorldImpl::AddCollider(Collider* c) {
  auto s = std::make_unique<ColliderState>();
  s->collider = c;
  c->SetStateInternal(s.get());
  // Cleared for the same reason as in AddBody: MarkDirty skips a state whose flag is already set.
  s->dirty = false;
  MarkDirty(s.get());
  s->index = colliders.size();
  colliders.push_back(std::move(s));
}

void WorldImpl::MarkBodyDirty(BodyState* b) {
  anyBodyDirty = true;
  if (b->shapeDirty) return;
  b->shapeDirty = true;
  b->dirtyIndex = dirtyBodies.size();
  dirtyBodies.push_back(b);
}

// The flag keeps a collider from being queued twice; dirtyIndex lets RemoveCollider find the entry
// without a search.
void WorldImpl::MarkDirty(ColliderState* s) {
  if (s->dirty) return;
  s->dirty = true;
  s->dirtyIndex = dirtyColliders.size();
  dirtyColliders.push_back(s);
}

void WorldImpl::ColliderChanged(Collider* c) {
  ColliderState* s = c->StateInternal();
  if (!s) return;
  // Set even if the collider is already queued, since it may have been queued for a change of
  // owner alone.
  s->shapeDirty = true;
  MarkDirty(s);
}

void WorldImpl::RemoveCollider(Collider* c, bool destroyed) {
  ColliderState* s = c->StateInternal();
  // Done before the null check, so a destroyed collider is forgotten even when it has no state
  // left.
  if (destroyed) filter.Forget(static_cast<uint32_t>(c->GetInstanceID()));
  if (!s) return;
  std::vector<ContactEvent> events;
  // The pairs are ended while the state still exists, but the events go out last, when the
  // collider is already out of every list.
  contacts.ExitPairsOf(s, events);
  Detach(s);
  c->SetStateInternal(nullptr);
  if (s->dirty && s->dirtyIndex < dirtyColliders.size() && dirtyColliders[s->dirtyIndex] == s)
    dirtyColliders[s->dirtyIndex] = nullptr;
  const size_t i = s->index;
  if (i < colliders.size() && colliders[i].get() == s) {
    std::swap(colliders[i], colliders.back());
    colliders[i]->index = i;
    colliders.pop_back();
  }
  ContactTracker::Deliver(events);
}

void WorldImpl::AddWheel(WheelCollider* w) {
  // The map gives each wheel its slot and turns a second registration into a no-op.
  if (!wheelIndex.emplace(w, wheels.size()).second) return;
  wheels.push_back(w);
}

void WorldImpl::RemoveWheel(WheelCollider* w) {
  auto it = wheelIndex.find(w);
  if (it == wheelIndex.end()) return;
  const size_t i = it->second;
  wheelIndex.erase(it);
  // Skipped for the last wheel: writing wheelIndex then would bring back the entry just erased.
  if (i + 1 < wheels.size()) {
    wheels[i] = wheels.back();
    wheelIndex[wheels[i]] = i;
  }
  wheels.pop_back();
}
}  // namespace Engine::PhysicsDetail

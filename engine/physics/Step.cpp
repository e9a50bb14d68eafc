// The fixed step: transforms synced into the simulation (teleports, kinematic
// moves, drag, move requests), the wheels and joints, Bullet's step, the poses
// written back or interpolated, and the contacts gathered.
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace Engine::PhysicsDetail {

void WorldImpl::SyncTransforms(float dt) {
  Flush();
  for (auto& bp : bodies) {
    BodyState* b = bp.get();
    btRigidBody* body = b->body.get();
    Transform* t = BodyTransform(b);
    const bool moved = t->Version() != b->writtenVersion;
    if (b->rb->IsKinematic()) {
      // Follows its transform (or its move request). Bullet gives it the velocity
      // from the last step's pose to the new one, so it pushes what it meets.
      // A sync for a query (dt 0) only places it; the step still moves it.
      btTransform target = body->getWorldTransform();
      if (moved) {
        target = BodyPoseFromTransform(b);
        if (dt > 0) b->writtenVersion = t->Version();
      }
      if ((b->hasMovePosition || b->hasMoveRotation) && dt > 0) {
        target = MoveTarget(*this, b, target);
        b->kinematicMoved = true;
        b->hasMovePosition = b->hasMoveRotation = false;
      }
      body->setWorldTransform(target);
      if (dt > 0) {
        body->setInterpolationWorldTransform(b->curPose);
        b->prevPose = b->curPose = target;
      } else {
        body->setInterpolationWorldTransform(target);
      }
      if (body->getBroadphaseHandle()) world->updateSingleAabb(body);
    } else {
      if (moved) {
        // Teleport: the transform was set from outside; the velocity is kept. A
        // part left as last shown (an interpolated position when only the
        // rotation was set, say) keeps the simulated value.
        btTransform pose = BodyPoseFromTransform(b);
        if (b->shownValid) {
          const btTransform current = body->getWorldTransform();
          const Vec3 scaledCom = b->com * t->LossyScale();
          const Vec3 p = t->Position();
          Quat q = t->Rotation();
          btVector3 lp = origin.ToLocal(p);
          if (glm::length(p - b->shownPosition) < 1e-6f)
            lp = current.getOrigin() - current.getBasis() * ToBt(scaledCom);
          if (std::abs(glm::dot(q, b->shownRotation)) > 0.99999994f) q = ToGlm(current.getRotation());
          pose = btTransform(ToBt(glm::normalize(q)), lp) * btTransform(btQuaternion::getIdentity(), ToBt(scaledCom));
        }
        b->shownValid = false;
        body->setWorldTransform(pose);
        body->setInterpolationWorldTransform(pose);
        b->prevPose = b->curPose = pose;
        b->writtenVersion = t->Version();
        body->activate(true);
      }
      if (body->isActive() && dt > 0) {
        // Drag: v *= 1 / (1 + drag·dt), the same at any step length.
        if (b->rb->Drag() > 0) body->setLinearVelocity(body->getLinearVelocity() / (1 + b->rb->Drag() * dt));
        if (b->rb->AngularDrag() > 0)
          body->setAngularVelocity(body->getAngularVelocity() / (1 + b->rb->AngularDrag() * dt));
      }
      b->moveApplied = false;
      if ((b->hasMovePosition || b->hasMoveRotation) && dt > 0) {
        // Travels to the requested pose during this step; the velocity it needed is taken back afterwards.
        const btTransform from = body->getWorldTransform();
        const btTransform target = MoveTarget(*this, b, from);
        btVector3 lin, ang;
        btTransformUtil::calculateVelocity(from, target, dt, lin, ang);
        b->moveLinear = b->hasMovePosition ? lin - body->getLinearVelocity() : btVector3(0, 0, 0);
        b->moveAngular = b->hasMoveRotation ? ang - body->getAngularVelocity() : btVector3(0, 0, 0);
        // Gravity would otherwise pull the body off its requested path during the step.
        if (b->hasMovePosition && b->rb->UseGravity()) b->moveLinear -= body->getGravity() * dt;
        body->setLinearVelocity(body->getLinearVelocity() + b->moveLinear);
        body->setAngularVelocity(body->getAngularVelocity() + b->moveAngular);
        b->moveApplied = true;
        b->hasMovePosition = b->hasMoveRotation = false;
        body->activate(true);
      }
    }
    b->preStepVelocity = body->getLinearVelocity() - b->moveLinear * (b->moveApplied ? 1.0f : 0.0f);
    // Colliders on child objects follow their objects inside the compound.
    bool compoundChanged = false;
    for (ColliderState* s : b->colliders) {
      Transform* ct = s->collider->GetTransform();
      if (ct == t || ct->Version() == s->version) continue;
      s->version = ct->Version();
      if (glm::any(glm::greaterThan(glm::abs(glm::abs(ct->LossyScale()) - s->builtScale), Vec3(1e-5f)))) {
        ColliderChanged(s->collider);
        continue;
      }
      Vec3 rp;
      Quat rr;
      RelativePose(ct, t, rp, rr);
      if (glm::length(rp - s->relPos) < 1e-5f && std::abs(glm::dot(rr, s->relRot)) > 0.9999999f) continue;
      s->relPos = rp;
      s->relRot = rr;
      const Vec3 comScaled = b->com * t->LossyScale();
      s->local = btTransform(ToBt(rr), ToBt(rp - comScaled)) * btTransform(s->axisRot, ToBt(s->scaledCenter));
      if (s->inCompound) {
        for (int i = 0; i < b->compound->getNumChildShapes(); ++i)
          if (b->compound->getChildShape(i) == s->shape.get()) b->compound->updateChildTransform(i, s->local, false);
        compoundChanged = true;
      }
    }
    if (compoundChanged) {
      b->compound->recalculateLocalAabb();
      world->updateSingleAabb(body);
      body->activate(true);
    }
    for (ColliderState* s : b->colliders)
      if (s->object) PlaceOwnObject(s);
    if (moved && body->getBroadphaseHandle()) world->updateSingleAabb(body);
  }
  for (auto& sp : colliders) {
    ColliderState* s = sp.get();
    if (s->body || !s->object) continue;
    Transform* ct = s->collider->GetTransform();
    if (ct->Version() == s->version) continue;
    s->version = ct->Version();
    if (glm::any(glm::greaterThan(glm::abs(glm::abs(ct->LossyScale()) - s->builtScale), Vec3(1e-5f)))) {
      ColliderChanged(s->collider);
      continue;
    }
    PlaceOwnObject(s);
  }
  Flush();  // scale changes found above
  syncedFrame = Time::FrameCount();
}

void WorldImpl::Step(float dt) {
  UpdateOrigin();
  SyncTransforms(dt);
  // Wheels: suspension of every wheel first (it counts the grounded wheels of each body), then the tyres.
  if (!wheels.empty()) {
    for (auto& b : bodies) b->groundedWheels = 0;
    // A car whose body is out of the simulation keeps its wheels as they were.
    std::vector<WheelCollider*>& list = steppedWheels;  // kept between steps: no allocation a step
    list.clear();
    for (WheelCollider* w : wheels) {
      Rigidbody* rb = w->AttachedRigidbody();
      if (!rb || rb->StateInternal()) list.push_back(w);
    }
    for (WheelCollider* w : list) w->StepSuspensionInternal(dt);
    for (WheelCollider* w : list) w->StepTyresInternal(dt);
  }
  StepJoints(*this);
  world->stepSimulation(dt, 0, dt);
  for (auto& bp : bodies) {
    BodyState* b = bp.get();
    btRigidBody* body = b->body.get();
    if (b->rb->IsKinematic()) {
      if (b->kinematicMoved) {
        WritePose(b, body->getWorldTransform());
        b->kinematicMoved = false;
      }
      continue;
    }
    if (b->moveApplied) {
      body->setLinearVelocity(body->getLinearVelocity() - b->moveLinear);
      body->setAngularVelocity(body->getAngularVelocity() - b->moveAngular);
      b->moveApplied = false;
    }
    b->moveLinear = b->moveAngular = btVector3(0, 0, 0);
    if (!body->isActive() && b->prevPose.getOrigin() == b->curPose.getOrigin()) continue;
    b->prevPose = b->curPose;
    b->curPose = body->getWorldTransform();
    if (b->rb->Interpolation() == RigidbodyInterpolation::None) WritePose(b, b->curPose);
  }
  RestoreNested(false);
  for (auto& bp : bodies)
    for (ColliderState* s : bp->colliders)
      if (s->object) PlaceOwnObject(s);
  std::vector<ContactEvent> events;
  contacts.Gather(*dispatcher, *this, events);
  ContactTracker::Deliver(events);
}

void WorldImpl::Interpolate(float alpha) {
  for (auto& bp : bodies) bp->pendingTeleport = BodyTransform(bp.get())->Version() != bp->writtenVersion;
  for (auto& bp : bodies) {
    BodyState* b = bp.get();
    if (b->rb->IsKinematic() || b->rb->Interpolation() == RigidbodyInterpolation::None) continue;
    if (b->pendingTeleport) continue;                                 // set from outside: a teleport at the next step
    if (!b->body->isActive() && b->prevPose == b->curPose) continue;  // at rest, already shown where it lies
    btTransform pose;
    pose.setOrigin(b->prevPose.getOrigin().lerp(b->curPose.getOrigin(), alpha));
    pose.setRotation(b->prevPose.getRotation().slerp(b->curPose.getRotation(), alpha));
    WritePose(b, pose);
  }
  RestoreNested(true);
}

// A body below another one (the bones of a figure) is moved along when its
// ancestor's pose is written after its own: it is put back where it was shown.
void WorldImpl::RestoreNested(bool keepTeleports) {
  for (bool again = true; again;) {
    again = false;
    for (auto& bp : bodies) {
      BodyState* b = bp.get();
      if (!b->shownValid || b->rb->IsKinematic() || (keepTeleports && b->pendingTeleport)) continue;
      Transform* t = BodyTransform(b);
      if (t->Version() == b->writtenVersion) continue;
      t->SetPositionAndRotation(b->shownPosition, b->shownRotation);
      b->writtenVersion = t->Version();
      again = true;
    }
  }
}

}  // namespace Engine::PhysicsDetail

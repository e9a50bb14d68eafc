// Collider shapes built from their descriptions, attached to their bodies'
// compounds or to objects of their own, and the compounds rebuilt (centre of
// mass, inertia) when what they hold changes.
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace Engine::PhysicsDetail {

// Builds the Bullet shape afresh with the scale baked into its dimensions. Flush detaches the
// collider first, because the reset below frees a shape that the compound or collision object may
// still point to. A mesh without usable geometry leaves the shape null, and Attach then puts
// nothing into the simulation.
void WorldImpl::BuildShape(ColliderState* s) {
  Collider* c = s->collider;
  const ColliderShape d = c->Shape();
  const Vec3 scale = glm::abs(c->GetTransform()->LossyScale());
  s->builtScale = scale;
  s->scaledCenter = d.center * scale;
  s->axisRot = btQuaternion::getIdentity();
  s->shape.reset();
  s->mesh.reset();
  s->meshVertices.clear();
  s->meshIndices.clear();
  s->volume = 0;
  const float maxScale = std::max(scale.x, std::max(scale.y, scale.z));
  switch (d.kind) {
    case ColliderShape::Kind::Box: {
      // Size (2, 1, 4) under scale (1, 2, 1) gives half extents (1, 1, 2) and volume 16. The floor
      // keeps a flat box from having a zero extent.
      const Vec3 half = glm::max(glm::abs(d.size) * scale * 0.5f, Vec3(1e-4f));
      s->shape = std::make_unique<btBoxShape>(ToBt(half));
      s->volume = 8 * half.x * half.y * half.z;
      break;
    }
    case ColliderShape::Kind::Sphere: {
      // A sphere cannot stretch, so the largest axis scale wins: radius 0.5 under scale (1, 3, 2)
      // becomes 1.5.
      const float r = std::max(std::abs(d.radius) * maxScale, 1e-4f);
      s->shape = std::make_unique<btSphereShape>(r);
      s->volume = 4.18879f * r * r * r;
      break;
    }
    case ColliderShape::Kind::Capsule: {
      const int axis = std::clamp(d.direction, 0, 2);
      const float along = scale[axis];
      const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
      const float r = std::max(std::abs(d.radius) * across, 1e-4f);
      // The described height includes both caps, while Bullet wants only the part between them:
      // height 2 with radius 0.5 leaves 1. A height below the diameter gives 0, which is a sphere.
      const float cyl = std::max(std::abs(d.height) * along - 2 * r, 0.0f);
      if (axis == 0) s->shape = std::make_unique<btCapsuleShapeX>(r, cyl);
      else if (axis == 2) s->shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
      else s->shape = std::make_unique<btCapsuleShape>(r, cyl);
      s->volume = 3.14159f * r * r * (cyl + 1.33333f * r);
      break;
    }
    case ColliderShape::Kind::ConvexMesh:
    case ColliderShape::Kind::TriangleMesh: {
      const auto& verts = *d.vertices;
      // Bullet's triangle mesh shape is for static geometry only, so any mesh below a Rigidbody
      // becomes a convex hull, whichever kind was asked for.
      const bool asHull = d.kind == ColliderShape::Kind::ConvexMesh || c->GetComponentInParent<Rigidbody>(true);
      if (asHull) {
        if (verts.empty()) break;
        auto hull = std::make_unique<btConvexHullShape>();
        Vec3 lo(1e30f), hi(-1e30f);
        for (const Vec3& v : verts) {
          const Vec3 p = v * scale;
          // Passing false puts off the bounds update, which then runs once after the loop instead
          // of for each point.
          hull->addPoint(ToBt(p), false);
          lo = glm::min(lo, p);
          hi = glm::max(hi, p);
        }
        hull->recalcLocalAabb();
        hull->optimizeConvexHull();
        const Vec3 e = hi - lo;
        // An estimate, half the bounding box: extents (2, 1, 1) give 1. The floor leaves a flat
        // hull some weight in the centre of mass.
        s->volume = std::max(e.x * e.y * e.z * 0.5f, 1e-6f);
        s->shape = std::move(hull);
      } else {
        const auto& tris = *d.triangles;
        const int n = static_cast<int>(verts.size());
        for (const Vec3& v : verts) {
          const Vec3 p = v * scale;
          s->meshVertices.insert(s->meshVertices.end(), {p.x, p.y, p.z});
        }
        // Triangles that name a vertex out of range are dropped, not read.
        size_t dropped = 0;
        for (size_t i = 0; i + 2 < tris.size(); i += 3) {
          const int a = tris[i], b = tris[i + 1], e = tris[i + 2];
          if (a < 0 || b < 0 || e < 0 || a >= n || b >= n || e >= n) {
            ++dropped;
            continue;
          }
          s->meshIndices.insert(s->meshIndices.end(), {a, b, e});
        }
        if (dropped)
          Log::Warning("[MeshCollider] {}: {} triangles name missing vertices", c->GetGameObject()->Name(), dropped);
        if (s->meshIndices.empty()) break;
        // The array refers to the two vectors without copying them, so neither may be resized
        // while this shape is alive.
        auto array = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(s->meshIndices.size() / 3), s->meshIndices.data(), 3 * static_cast<int>(sizeof(int)), n,
            s->meshVertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
        s->shape = std::make_unique<btBvhTriangleMeshShape>(array.get(), true);
        // The shape holds only a plain pointer to the array, so the collider state must own it for
        // as long as the shape exists.
        s->mesh = std::move(array);
      }
      break;
    }
  }
  if (s->shape) s->shape->setUserPointer(s);
  s->shapeDirty = false;
}

// Removes the collider from whatever holds it in the simulation.
void WorldImpl::Detach(ColliderState* s) {
  if (s->object) {
    world->removeCollisionObject(s->object.get());
    s->object.reset();
  }
  if (s->body) {
    BodyState* b = s->body;
    if (s->inCompound && s->shape) {
      b->compound->removeChildShape(s->shape.get());
      // Cached contact algorithms were set up for the old set of children, so they are dropped and
      // made again when next needed.
      if (b->body->getBroadphaseHandle())
        world->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(b->body->getBroadphaseHandle(),
                                                                               dispatcher.get());
    }
    std::erase(b->colliders, s);
    // The remaining colliders need a new centre of mass and inertia, which the body pass of Flush
    // works out.
    MarkBodyDirty(b);
  }
  s->inCompound = false;
  s->body = nullptr;
}

void WorldImpl::PlaceOwnObject(ColliderState* s) {
  btTransform t;
  // The local pose is relative to the centre of mass, as is the body's world transform, so the two
  // combine directly.
  if (s->body) t = s->body->body->getWorldTransform() * s->local;
  else t = origin.LocalPose(s->collider->GetTransform()) * btTransform(s->axisRot, ToBt(s->scaledCenter));
  s->object->setWorldTransform(t);
  s->object->setInterpolationWorldTransform(t);
  if (s->object->getBroadphaseHandle()) world->updateSingleAabb(s->object.get());
}

// Expects a detached collider whose body Flush has already chosen. A solid one with a body joins
// the compound, a trigger with a body gets an object that follows it, and one without a body
// becomes a static object.
void WorldImpl::Attach(ColliderState* s) {
  Collider* c = s->collider;
  if (!s->shape) return;  // nothing to simulate (an empty mesh)
  s->trigger = c->IsTrigger();
  Transform* ct = c->GetTransform();
  s->version = ct->Version();
  if (s->body) {
    RelativePose(ct, BodyTransform(s->body), s->relPos, s->relRot);
    s->body->colliders.push_back(s);
    MarkBodyDirty(s->body);
    if (!s->trigger) {
      s->inCompound = true;  // placed by UpdateCompound
      return;
    }
  }
  s->object = std::make_unique<btCollisionObject>();
  s->object->setCollisionShape(s->shape.get());
  s->object->setUserIndex(kKindCollider);
  s->object->setUserPointer(s);
  int flags = 0;
  if (s->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (s->body) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    s->object->setCollisionFlags(flags);
    s->object->forceActivationState(DISABLE_DEACTIVATION);
    world->addCollisionObject(s->object.get(), btBroadphaseProxy::SensorTrigger, btBroadphaseProxy::AllFilter);
  } else {
    flags |= btCollisionObject::CF_STATIC_OBJECT;
    s->object->setCollisionFlags(flags);
    // Static objects rest, so sleeping bodies on them are not tested again each step.
    s->object->forceActivationState(ISLAND_SLEEPING);
    // The exclusive or clears the static bit from the mask, so pieces of scenery are never paired
    // with each other.
    world->addCollisionObject(s->object.get(), btBroadphaseProxy::StaticFilter,
                              btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
  }
  if (s->body) return;  // placed once the body's frame is known
  PlaceOwnObject(s);
}

void WorldImpl::UpdateCompound(BodyState* b) {
  btCompoundShape* cs = b->compound.get();
  while (cs->getNumChildShapes() > 0) cs->removeChildShapeByIndex(cs->getNumChildShapes() - 1);
  Rigidbody* rb = b->rb;
  Transform* bt = BodyTransform(b);
  // Centre of mass: set by the game, or the volume-weighted centre of the solid colliders.
  Vec3 com(0.0f);
  if (rb->HasCustomCenterOfMassInternal()) {
    com = rb->CustomCenterOfMassInternal();
  } else {
    float total = 0;
    // The centre of mass is kept unscaled and multiplied by the scale again below, so the scale is
    // divided out here. The floor avoids a division by zero.
    const Vec3 invScale = 1.0f / glm::max(glm::abs(bt->LossyScale()), Vec3(1e-6f));
    for (ColliderState* s : b->colliders) {
      if (s->trigger || !s->shape) continue;
      const Vec3 centre = s->relPos + s->relRot * s->scaledCenter;
      // Volumes 1 and 3 at x = 0 and x = 4, unscaled, sum to 12 and divide by 4 to give x = 3.
      com += centre * invScale * s->volume;
      total += s->volume;
    }
    com = total > 0 ? com / total : Vec3(0.0f);
  }
  // The body's frame sits at the centre of mass; colliders are placed relative to it.
  const Vec3 scale = bt->LossyScale();
  const Vec3 comScaled = com * scale;
  for (ColliderState* s : b->colliders) {
    // Triggers get a local pose too, since PlaceOwnObject reads it at the end of this method.
    s->local =
        btTransform(ToBt(s->relRot), ToBt(s->relPos - comScaled)) * btTransform(s->axisRot, ToBt(s->scaledCenter));
    if (!s->trigger && s->shape) cs->addChildShape(s->local, s->shape.get());
  }
  cs->recalculateLocalAabb();
  // Keep the object where it is while the centre of mass moves under it.
  const btTransform objectPose =
      b->body->getWorldTransform() * btTransform(btQuaternion::getIdentity(), ToBt(-(b->com * scale)));
  // Must follow the line above, which needs the old centre. Unrotated and unscaled, a frame at x =
  // 5 with centre 1 puts the object at 4, and a new centre of 3 moves the frame to 7.
  b->com = com;
  const btTransform pose = objectPose * btTransform(btQuaternion::getIdentity(), ToBt(comScaled));
  b->body->setWorldTransform(pose);
  b->body->setInterpolationWorldTransform(pose);
  // Both poses take the shifted frame, or interpolation would show the change of centre as
  // movement.
  b->prevPose = b->curPose = pose;
  if (b->body->getBroadphaseHandle())
    world->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(b->body->getBroadphaseHandle(),
                                                                           dispatcher.get());
  ApplyBodySettings(b);  // inertia follows the new shape
  for (ColliderState* s : b->colliders)
    if (s->object) PlaceOwnObject(s);
  b->shapeDirty = false;
  JointsBodyRebuilt(*this, b);
}

// Colliders go first because detaching and attaching mark their bodies dirty. Each listed body
// then has its compound rebuilt once, however many of its colliders changed.
void WorldImpl::Flush() {
  if (!dirtyColliders.empty()) {
    auto dirty = std::move(dirtyColliders);
    dirtyColliders.clear();
    for (ColliderState* s : dirty) {
      if (!s) continue;  // left the world since it was listed
      s->dirty = false;
      Collider* c = s->collider;
      // The nearest registered body on this object or above.
      BodyState* owner = nullptr;
      // A Rigidbody without a simulation state is passed over and the search goes on upwards.
      for (GameObject* o = c->GetGameObject(); o && !owner; o = o->ParentObject())
        if (auto* rb = o->GetComponent<Rigidbody>()) owner = rb->StateInternal();
      const bool scaleChanged =
          glm::any(glm::greaterThan(glm::abs(glm::abs(c->GetTransform()->LossyScale()) - s->builtScale), Vec3(1e-5f)));
      const bool rebuild = s->shapeDirty || scaleChanged || !s->shape;
      // Skipped only if owner, shape and trigger flag are unchanged and something in the
      // simulation already holds the collider.
      if (owner == s->body && !rebuild && c->IsTrigger() == s->trigger && (s->object || s->inCompound)) continue;
      // Detach has to see the old body, so the new owner is stored only afterwards.
      Detach(s);
      if (rebuild || !s->shape) BuildShape(s);
      s->body = owner;
      Attach(s);
    }
  }
  if (anyBodyDirty) {
    anyBodyDirty = false;
    auto dirty = std::move(dirtyBodies);
    dirtyBodies.clear();
    // UpdateCompound clears the flag, so a body listed twice is rebuilt only once.
    for (BodyState* b : dirty)
      if (b && b->shapeDirty) UpdateCompound(b);
  }
}
}  // namespace Engine::PhysicsDetail

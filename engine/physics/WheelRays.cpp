/*
 * Finds the nearest road surface under a wheel. WheelRay wraps its own filter and result store in
 * a Bullet callback and hands it to CastRay, which lets the broadphase propose objects along the
 * ray; RayVisitor filters each one and RayShape tests its geometry. Hits flow back through the
 * same callback, whose m_closestHitFraction shrinks with each accepted hit, so later shapes only
 * count when they are nearer. Child indices travel in m_triangleIndex, which is how a hit on a
 * compound is traced to its collider.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Rigidbody.h"

namespace Engine::PhysicsDetail {

// Ray casts: Bullet's convex casts lose hits on large boxes (a ground tile seen
// from a wheel a few hundred metres out), so boxes, alone or inside a compound,
// are tested exactly here and every other shape goes to Bullet's own test.
namespace {

// Passes Bullet's hits on to the outer callback, stamped with the child index, because a shape
// tested by itself does not know its place in the compound. With a negative index the hit keeps
// whatever shape info Bullet gave it.
struct ChildRayForward final : btCollisionWorld::RayResultCallback {
  ChildRayForward(btCollisionWorld::RayResultCallback& o, int child) : outer(o), childIndex(child) {
    m_closestHitFraction = o.m_closestHitFraction;
    m_flags = o.m_flags;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    btCollisionWorld::LocalShapeInfo info;
    if (childIndex >= 0) {
      info.m_shapePart = -1;
      info.m_triangleIndex = childIndex;
      r.m_localShapeInfo = &info;
    }
    // Copy the outer fraction back, or Bullet would go on measuring later hits in this shape
    // against an outdated limit.
    m_closestHitFraction = outer.addSingleResult(r, normalInWorld);
    return m_closestHitFraction;
  }
  btCollisionWorld::RayResultCallback& outer;
  int childIndex;
};

// Tests one shape at a world pose and reports to cb any hit nearer than its current fraction.
// Compounds recurse with the child's pose composed onto the parent's; childIndex is -1 for a shape
// that is not a child.
void RayShape(const btVector3& from, const btVector3& to, const btCollisionObject* obj, const btCollisionShape* shape,
              const btTransform& pose, int childIndex, btCollisionWorld::RayResultCallback& cb) {
  if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
    auto* cs = static_cast<const btCompoundShape*>(shape);
    for (int i = 0; i < cs->getNumChildShapes(); ++i)
      RayShape(from, to, obj, cs->getChildShape(i), pose * cs->getChildTransform(i), i, cb);
    return;
  }
  if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
    auto* box = static_cast<const btBoxShape*>(shape);
    const btVector3 half = box->getHalfExtentsWithMargin();
    const btTransform inv = pose.inverse();
    // In the box's own space its faces line up with the axes. A rigid pose leaves fractions along
    // the ray unchanged, so tEnter needs no conversion back.
    const btVector3 a = inv * from, b = inv * to;
    const btVector3 d = b - a;
    float tEnter = 0, tExit = 1;
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
      // Parallel to this pair of faces: dividing would blow up, and the ray either misses outright
      // or is not limited by this axis.
      if (std::abs(d[i]) < 1e-12f) {
        if (a[i] < -half[i] || a[i] > half[i]) return;
        continue;
      }
      // Fractions at which the ray crosses the two faces. With half 1, a ray from 3 down to -1
      // gives t0 = 1 and t1 = 0.5; they swap, so it enters at 0.5 through the positive face and
      // the normal is +1.
      float t0 = (-half[i] - a[i]) / d[i], t1 = (half[i] - a[i]) / d[i];
      float s = -1;
      if (t0 > t1) {
        std::swap(t0, t1);
        s = 1;
      }
      if (t0 > tEnter) {
        tEnter = t0;
        axis = i;
        sign = s;
      }
      tExit = std::min(tExit, t1);
      if (tEnter > tExit) return;
    }
    if (axis < 0 || tEnter >= cb.m_closestHitFraction) return;  // starts inside, or farther than a known hit
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    btCollisionWorld::LocalShapeInfo info;
    info.m_shapePart = -1;
    info.m_triangleIndex = childIndex;
    btCollisionWorld::LocalRayResult r(obj, childIndex >= 0 ? &info : nullptr, pose.getBasis() * n, tEnter);
    cb.addSingleResult(r, true);
    return;
  }
  ChildRayForward forward(cb, childIndex);
  btTransform f = btTransform::getIdentity(), t = btTransform::getIdentity();
  f.setOrigin(from);
  t.setOrigin(to);
  btCollisionWorld::rayTestSingle(f, t, const_cast<btCollisionObject*>(obj), shape, pose, forward);
}

// Fills in the inverse direction, signs and length that the broadphase reads to cull boxes, so
// they must be set before rayTest. The callback is held by reference and has to outlive the
// visitor.
struct RayVisitor final : btBroadphaseRayCallback {
  RayVisitor(const btVector3& f, const btVector3& t, btCollisionWorld::RayResultCallback& c) : from(f), to(t), cb(c) {
    btVector3 dir = to - from;
    dir.normalize();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = dir.dot(to - from);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    if (cb.m_closestHitFraction == 0) return false;
    auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (cb.needsCollision(const_cast<btBroadphaseProxy*>(proxy)))
      RayShape(from, to, obj, obj->getCollisionShape(), obj->getWorldTransform(), -1, cb);
    return true;
  }
  btVector3 from, to;
  btCollisionWorld::RayResultCallback& cb;
};

}  // namespace

void CastRay(btCollisionWorld& world, const btVector3& from, const btVector3& to,
             btCollisionWorld::RayResultCallback& cb) {
  RayVisitor visitor(from, to, cb);
  world.getBroadphase()->rayTest(from, to, visitor);
}

// Writes out only on a hit. The fraction is of the whole ray: with 0.3 m travel and a 0.5 m radius
// the ray is 0.8 m, so 0.75 means ground 0.6 m down and 0.1 m of extension.
bool WheelRay(WorldImpl& w, const btVector3& from, const btVector3& to, const BodyState* self, WheelRayHit& out) {
  struct Callback final : btCollisionWorld::ClosestRayResultCallback {
    Callback(const btVector3& a, const btVector3& b, const BodyState* s) : ClosestRayResultCallback(a, b), self(s) {
      m_flags |= kRayFlags;
    }
    // Replaces Bullet's group and mask test rather than adding to it, so these rules alone decide
    // what a wheel can stand on.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (IsTriggerObject(o)) return false;
      const BodyState* owner = OwnerOf(o);
      // Objects without a body have a null owner; checking self as well keeps them as ground when
      // no car is given.
      if (owner == self && self) return false;
      // Bodies riding inside the car (the seated player, cargo) are not road.
      if (self && owner && owner->rb && self->rb && owner->rb->GetTransform()->IsChildOf(self->rb->GetTransform()))
        return false;
      return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
      const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
      ColliderState* s = ColliderAt(r.m_collisionObject, child);
      // Overwriting is enough: a hit is reported only when nearer than the last, so this stays
      // paired with the object the base class stores.
      hitCollider = s;
      return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
    const BodyState* self;
    ColliderState* hitCollider = nullptr;
  } cb(from, to, self);
  CastRay(*w.world, from, to, cb);
  if (!cb.hasHit()) return false;
  out.point = cb.m_hitPointWorld;
  out.normal = cb.m_hitNormalWorld.normalized();
  out.fraction = cb.m_closestHitFraction;
  out.object = cb.m_collisionObject;
  out.collider = cb.hitCollider;
  return true;
}

}  // namespace Engine::PhysicsDetail

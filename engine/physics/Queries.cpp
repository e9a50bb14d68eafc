// Queries of the world between steps: rays, overlaps, gravity, the focus.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

using namespace PhysicsDetail;

namespace {
// An infinite maxDistance is cut to this, so the end of the ray stays a finite point.
constexpr float kMaxRayLength = 100000.0f;
}  // namespace

namespace {

// The ray and overlap queries get the world here, so none of them reads it without the sync.
WorldImpl& QueryWorld() {
  WorldImpl& w = PhysicsWorld::Get().Impl();
  w.SyncForQuery();
  return w;
}

// The test per collider: a compound can hold colliders on several layers, so needsCollision cannot
// settle the layer for the whole object. Mask 5 (bits 0 and 2) lets layers 0 and 2 through. A null
// state, from a lookup that found no collider, fails here, so callers need not check.
bool ColliderPasses(const WorldImpl& w, const ColliderState* s, uint32_t mask, QueryTriggerInteraction q) {
  if (!s) return false;
  // The & 31 keeps the shift inside 32 bits: layer 35 would test bit 3.
  if (!(mask & (1u << (s->collider->Layer() & 31)))) return false;
  if (s->collider->IsTrigger() && !w.filter.TriggerVisible(q)) return false;
  return true;
}

// Turns a hit in Bullet space into a world-space result. A collider on a body reports the body's
// transform, not its own; the collider field still tells which part was struck.
RaycastHit MakeHit(const WorldImpl& w, ColliderState* s, const btVector3& point, const btVector3& normal,
                   float distance) {
  RaycastHit h;
  h.point = w.origin.ToWorld(point);
  h.normal = glm::normalize(ToGlm(normal));
  h.distance = distance;
  h.collider = s->collider;
  if (s->body) {
    h.rigidbody = s->body->rb;
    h.transform = s->body->rb->GetTransform();
  } else {
    h.transform = s->collider->GetTransform();
  }
  return h;
}

// Serves both ray queries. With collectAll off it keeps the nearest passing hit in best, and
// best.s stays null on a miss; with it on, every passing hit goes into hits, unsorted.
struct QueryRay final : btCollisionWorld::RayResultCallback {
  QueryRay(WorldImpl& w, uint32_t m, QueryTriggerInteraction q, bool all)
      : world(w), mask(m), triggers(q), collectAll(all) {
    m_flags |= kRayFlags;
  }
  // Replaces Bullet's own group and mask test, so the filter groups given to addRigidBody play no
  // part in rays.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o->getUserIndex() == kKindNone) return false;
    if (IsTriggerObject(o) && !world.filter.TriggerVisible(triggers)) return false;
    return true;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    // For a body the index is the child of the compound. On a mesh it counts triangles, which says
    // nothing about the collider, so other kinds look up entry 0.
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
    ColliderState* s = ColliderAt(r.m_collisionObject, r.m_collisionObject->getUserIndex() == kKindBody ? child : 0);
    // Handing back the unchanged fraction leaves the ray at its present length, so a collider on
    // an excluded layer does not hide what stands behind it.
    if (!ColliderPasses(world, s, mask, triggers)) return m_closestHitFraction;
    const btVector3 normal =
        normalInWorld ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (collectAll) {
      // The closest fraction is not lowered here, since Bullet would then skip everything farther
      // away. Hits on the same collider are not merged.
      hits.push_back({s, r.m_hitFraction, normal});
      m_collisionObject = r.m_collisionObject;
      return m_closestHitFraction;  // keep looking
    }
    // Lowering the fraction lets Bullet pass over anything farther. On a tie the first hit
    // reported stays.
    if (r.m_hitFraction < m_closestHitFraction) {
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      best = {s, r.m_hitFraction, normal};
    }
    return m_closestHitFraction;
  }
  struct Hit {
    ColliderState* s = nullptr;
    float fraction = 1;
    btVector3 normal{0, 0, 0};
  };
  WorldImpl& world;
  uint32_t mask;
  QueryTriggerInteraction triggers;
  bool collectAll;
  Hit best;
  std::vector<Hit> hits;
};

// The ray in Bullet space: the end is found there, not in coarse world floats.
bool RayEnds(const WorldImpl& w, const Vec3& origin, const Vec3& direction, float maxDistance, btVector3& from,
             btVector3& to, float& length) {
  const float len = glm::length(direction);
  // Written as !(len > ...) so that a NaN direction fails as well as a zero one.
  if (!(len > 1e-12f) || !(maxDistance > 0) || std::isnan(maxDistance)) return false;
  length = std::min(maxDistance, kMaxRayLength);
  from = w.origin.ToLocal(origin);
  // The direction is normalised first, so its length does not stretch the ray: direction (0, 0, 2)
  // with maxDistance 10 ends 10 m away, not 20.
  to = from + ToBt(direction / len * length);
  return true;
}

// Gathers the colliders that touch a query volume, each once, in the order Bullet reports them.
struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
  OverlapCallback(WorldImpl& w, uint32_t m, QueryTriggerInteraction q) : world(w), mask(m), triggers(q) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o->getUserIndex() == kKindNone) return false;
    if (IsTriggerObject(o) && !world.filter.TriggerVisible(triggers)) return false;
    return true;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    // Bullet also reports points that are near but still apart; a positive distance is a gap.
    // Exact touch, at 0, counts.
    if (cp.getDistance() > 0) return 0;
    // The volume may be on either side of the pair, so both are looked at and the volume's own
    // side is skipped.
    for (auto [w, idx] : {std::pair{w0, i0}, std::pair{w1, i1}}) {
      const btCollisionObject* o = w->getCollisionObject();
      if (o->getUserIndex() == kKindNone) continue;  // the query volume
      // The shape that was hit may name its collider directly; only without that pointer is the
      // index used, as in QueryRay.
      auto* s = static_cast<ColliderState*>(w->getCollisionShape()->getUserPointer());
      if (!s) s = ColliderAt(o, o->getUserIndex() == kKindBody ? idx : 0);
      // One collider can give several contact points, hence the search before adding.
      if (ColliderPasses(world, s, mask, triggers) && std::find(found.begin(), found.end(), s->collider) == found.end())
        found.push_back(s->collider);
    }
    return 0;
  }
  WorldImpl& world;
  uint32_t mask;
  QueryTriggerInteraction triggers;
  std::vector<Collider*> found;
};

// Takes the pose in world space. The probe is never added to the world and only points at the
// shape, which must outlive the call.
std::vector<Collider*> Overlap(btCollisionShape& shape, const btTransform& pose, uint32_t mask,
                               QueryTriggerInteraction q) {
  WorldImpl& w = QueryWorld();
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  // Only the position depends on the floating origin: with the origin at x = 1000, a centre at x =
  // 1005 is tested at x = 5.
  probe.setWorldTransform(btTransform(pose.getRotation(), pose.getOrigin() - ToBt(w.origin.Value())));
  OverlapCallback cb(w, mask, q);
  w.world->contactTest(&probe, cb);
  return cb.found;
}

}  // namespace

// On a miss or an unusable ray this returns false and leaves hit untouched.
bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
  WorldImpl& w = QueryWorld();
  btVector3 from, to;
  float length;
  if (!RayEnds(w, origin, direction, maxDistance, from, to, length)) return false;
  QueryRay cb(w, layerMask, triggers, false);
  CastRay(*w.world, from, to, cb);
  if (!cb.best.s) return false;
  // The fraction runs along the capped length: 0.2 of a 50 m ray is a distance of 10 m.
  hit = MakeHit(w, cb.best.s, from.lerp(to, cb.best.fraction), cb.best.normal, cb.best.fraction * length);
  return true;
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                            uint32_t layerMask, QueryTriggerInteraction triggers) {
  std::vector<RaycastHit> out;
  WorldImpl& w = QueryWorld();
  btVector3 from, to;
  float length;
  if (!RayEnds(w, origin, direction, maxDistance, from, to, length)) return out;
  QueryRay cb(w, layerMask, triggers, true);
  CastRay(*w.world, from, to, cb);
  // Bullet reports hits in the order it visits objects, so nearest first has to be made here.
  std::sort(cb.hits.begin(), cb.hits.end(), [](auto& a, auto& b) { return a.fraction < b.fraction; });
  for (auto& h : cb.hits) out.push_back(MakeHit(w, h.s, from.lerp(to, h.fraction), h.normal, h.fraction * length));
  return out;
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& center, float radius, uint32_t layerMask,
                                              QueryTriggerInteraction triggers) {
  // A zero or negative radius becomes a tiny sphere, so the call works as a point test.
  btSphereShape shape(std::max(radius, 1e-4f));
  return Overlap(shape, ToBt(center, Math::Identity()), layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& orientation,
                                           uint32_t layerMask, QueryTriggerInteraction triggers) {
  // Signs are dropped and flat sides thickened: (-1, 0, 2) becomes (1, 0.0001, 2).
  btBoxShape shape(ToBt(glm::max(glm::abs(halfExtents), Vec3(1e-4f))));
  return Overlap(shape, ToBt(center, orientation), layerMask, triggers);
}

Vec3 Physics::Gravity() { return ToGlm(PhysicsWorld::Get().Impl().world->getGravity()); }

void Physics::SetGravity(const Vec3& g) {
  WorldImpl& w = PhysicsWorld::Get().Impl();
  w.world->setGravity(ToBt(g));
  for (auto& b : w.bodies)
    if (b->rb->UseGravity()) {
      // Bullet's world passes new gravity on only to bodies that are awake. Sleeping ones get it
      // here and are woken, or they would go on resting under the old value.
      b->body->setGravity(ToBt(g));
      b->body->activate(true);
    }
}

void Physics::SyncTransforms() { PhysicsWorld::Get().Impl().SyncTransforms(0); }

void Physics::SetFocus(Transform* focus) { PhysicsWorld::Get().Impl().origin.SetFocus(focus); }
// More than a getter: with no focus set it may search for the tagged camera, and each call while
// none is found counts down the wait to the next search.
Transform* Physics::Focus() { return PhysicsWorld::Get().Impl().origin.Focus(); }

}  // namespace Engine

// The physics world's set-up: the Bullet objects, the dispatcher that asks
// the collision filter, the pair cache, and the runtime service around them.
#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collider.h"

namespace Engine {
namespace PhysicsDetail {

namespace {
// Bullet's child-pair callbacks are plain function pointers without user data, so the world has to
// be reachable from a global. The world constructed last holds it.
WorldImpl* g_world = nullptr;  // the world the shape-pair hooks consult

bool ShapePairHook(const btCollisionShape* a, const btCollisionShape* b) {
  if (!g_world) return true;
  auto* sa = static_cast<const ColliderState*>(a->getUserPointer());
  auto* sb = static_cast<const ColliderState*>(b->getUserPointer());
  if (!sa || !sb) return true;
  return g_world->CollidersAllowed(sa, sb);
}
}  // namespace

bool Dispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  if (!btCollisionDispatcher::needsCollision(a, b)) return false;
  return world_->PairAllowed(a, b);
}

// Bullet's pair cache finds the pairs of a proxy by walking every pair in the
// world (each time a body leaves, changes its kind or rebuilds its compound);
// this one also keeps each proxy's partners, so those visit only its own.
class PairCache final : public btHashedOverlappingPairCache {
 public:
  // The base returns the old pair on a repeated add and null when its filter refuses one. The
  // count stays the same in both cases, and the partner lists are left alone, so a pair is listed
  // exactly once on each side.
  btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override {
    const int before = getNumOverlappingPairs();
    btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(a, b);
    if (getNumOverlappingPairs() > before) {
      partners_[a].push_back(b);
      partners_[b].push_back(a);
    }
    return pair;
  }
  void* removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher* d) override {
    const int before = getNumOverlappingPairs();
    void* info = btHashedOverlappingPairCache::removeOverlappingPair(a, b, d);
    if (getNumOverlappingPairs() < before) {
      Unlist(a, b);
      Unlist(b, a);
    }
    return info;
  }
  // Frees the cached algorithm and contacts of each pair but keeps the pair itself, so the next
  // narrow phase starts afresh with the changed shape. The lists do not change here, so they can
  // be walked directly.
  void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* d) override {
    auto it = partners_.find(proxy);
    if (it == partners_.end()) return;
    for (btBroadphaseProxy* other : it->second)
      if (btBroadphasePair* pair = findPair(proxy, other)) cleanOverlappingPair(*pair, d);
  }
  void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* d) override {
    auto it = partners_.find(proxy);
    if (it == partners_.end()) return;
    // A copy, because removeOverlappingPair calls Unlist, which shortens and finally erases the
    // very list being walked.
    const std::vector<btBroadphaseProxy*> others = it->second;
    for (btBroadphaseProxy* other : others) removeOverlappingPair(proxy, other, d);
    partners_.erase(proxy);
  }

 private:
  void Unlist(btBroadphaseProxy* from, btBroadphaseProxy* other) {
    auto it = partners_.find(from);
    if (it == partners_.end()) return;
    auto& list = it->second;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] == other) {
        // The order of partners carries no meaning, so the last entry fills the gap and nothing is
        // shifted.
        list[i] = list.back();
        list.pop_back();
        break;
      }
    if (list.empty()) partners_.erase(it);
  }
  std::unordered_map<btBroadphaseProxy*, std::vector<btBroadphaseProxy*>> partners_;
};

WorldImpl::WorldImpl() {
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<Dispatcher>(config.get(), this);
  // Compound against compound runs child by child through the plain compound
  // algorithm: the dedicated one let resting bodies sink into kinematic ones.
  dispatcher->registerCollisionCreateFunc(
      COMPOUND_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE,
      config->getCollisionAlgorithmCreateFunc(COMPOUND_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE));
  pairCache = std::make_unique<PairCache>();
  broadphase = std::make_unique<btDbvtBroadphase>(pairCache.get());
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
  world->setGravity(btVector3(0, -9.81f, 0));
  world->setForceUpdateAllAabbs(false);
  // Split impulses let dynamic bodies sink into kinematic ones (a player on a frozen car).
  world->getSolverInfo().m_splitImpulse = false;
  g_world = this;
  gCompoundChildShapePairCallback = &ShapePairHook;
  gCompoundCompoundChildShapePairCallback = &ShapePairHook;
}

WorldImpl::~WorldImpl() {
  ReleaseJoints(*this);
  for (auto& c : colliders) {
    if (c->object) world->removeCollisionObject(c->object.get());
    c->collider->SetStateInternal(nullptr);
  }
  for (auto& b : bodies) {
    world->removeRigidBody(b->body.get());
    b->rb->SetStateInternal(nullptr);
  }
  if (g_world == this) {
    g_world = nullptr;
    gCompoundChildShapePairCallback = nullptr;
    gCompoundCompoundChildShapePairCallback = nullptr;
  }
}

bool WorldImpl::PairAllowed(const btCollisionObject* a, const btCollisionObject* b) const {
  BodyState* oa = OwnerOf(a);
  BodyState* ob = OwnerOf(b);
  if (oa == ob) return false;  // same body, or both static
  const bool trigger = IsTriggerObject(a) || IsTriggerObject(b);
  // Two objects that nothing can push have no contact to solve, so the pair is dropped unless one
  // is a trigger, which still has to report overlaps.
  if (!trigger && a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
  if (a->getUserIndex() == kKindCollider && b->getUserIndex() == kKindCollider)
    return CollidersAllowed(static_cast<const ColliderState*>(a->getUserPointer()),
                            static_cast<const ColliderState*>(b->getUserPointer()));
  // At least one side is a body, whose children may differ in layer or ignore rules. ShapePairHook
  // decides child by child, and GatherContacts checks once more.
  return true;
}

}  // namespace PhysicsDetail

using namespace PhysicsDetail;

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<WorldImpl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

// Find() copes with a runtime that is already gone and returns null, which teardown code depends
// on; Get() makes no such check.
PhysicsWorld* PhysicsWorld::Find() { return Runtime::Exists() ? Runtime::Get().FindService<PhysicsWorld>() : nullptr; }
PhysicsWorld& PhysicsWorld::Get() { return Runtime::Get().Service<PhysicsWorld>(); }

void PhysicsWorld::FixedStep(float dt) { impl_->Step(dt); }

Vec3 PhysicsWorld::Origin() const { return impl_->origin.Value(); }
uint32_t PhysicsWorld::OriginShifts() const { return impl_->origin.Shifts(); }

void PhysicsWorld::PreUpdate() {
  const TimeState& t = Runtime::Get().TimeData();
  // The share of a fixed step that has built up since the last one: 0.005 s of 0.02 s gives 0.25.
  // Without a fixed step the newest pose is shown.
  const float alpha = t.fixedDeltaTime > 0 ? std::clamp(t.accumulator / t.fixedDeltaTime, 0.0f, 1.0f) : 1.0f;
  impl_->Interpolate(alpha);
}

}  // namespace Engine

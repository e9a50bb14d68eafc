#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace Engine {
namespace PhysicsDetail {

namespace {
WorldImpl* g_world = nullptr;  // the world the shape-pair hooks consult

// Touching thresholds on Bullet's signed contact distance (m).
constexpr float kTouchDistance = 0.005f;
constexpr float kTriggerTouchDistance = 0.0f;
constexpr float kSleepLinear = 0.08f;
constexpr float kSleepAngular = 0.1f;
constexpr float kMaxRayLength = 100000.0f;
// For the shapes left to Bullet's ray test (spheres, capsules, hulls) the GJK cast is the exact one.
constexpr unsigned kRayFlags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;

bool ShapePairHook(const btCollisionShape* a, const btCollisionShape* b) {
  if (!g_world) return true;
  auto* sa = static_cast<const ColliderState*>(a->getUserPointer());
  auto* sb = static_cast<const ColliderState*>(b->getUserPointer());
  if (!sa || !sb) return true;
  return g_world->CollidersAllowed(sa, sb);
}

bool IsTriggerObject(const btCollisionObject* o) {
  return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

Transform* BodyTransform(const BodyState* b) { return b->rb->GetTransform(); }

constexpr const char* kFocusTag = "MainCamera";
constexpr int kFocusSearchInterval = 50;  // steps between searches for a tagged focus while none is found

}  // namespace

class Dispatcher final : public btCollisionDispatcher {
 public:
  Dispatcher(btCollisionConfiguration* c, WorldImpl* w) : btCollisionDispatcher(c), world_(w) {}
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    if (!btCollisionDispatcher::needsCollision(a, b)) return false;
    return world_->PairAllowed(a, b);
  }

 private:
  WorldImpl* world_;
};

// Bullet's pair cache finds the pairs of a proxy by walking every pair in the
// world (each time a body leaves, changes its kind or rebuilds its compound);
// this one also keeps each proxy's partners, so those visit only its own.
class PairCache final : public btHashedOverlappingPairCache {
 public:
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
  void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* d) override {
    auto it = partners_.find(proxy);
    if (it == partners_.end()) return;
    for (btBroadphaseProxy* other : it->second)
      if (btBroadphasePair* pair = findPair(proxy, other)) cleanOverlappingPair(*pair, d);
  }
  void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* d) override {
    auto it = partners_.find(proxy);
    if (it == partners_.end()) return;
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
        list[i] = list.back();
        list.pop_back();
        break;
      }
    if (list.empty()) partners_.erase(it);
  }
  std::unordered_map<btBroadphaseProxy*, std::vector<btBroadphaseProxy*>> partners_;
};

struct ContactEvent {
  enum Kind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionStay, CollisionExit } kind;
  Ref<Collider> a, b;
  Ref<Rigidbody> bodyA, bodyB;
  std::vector<ContactPoint> contacts;  // a's side
  Vec3 relativeVelocity{0.0f};         // b minus a

  enum Phase { Enter = 0, Stay = 1, Exit = 2 };
  // A report of the pair as it stands; the touch points only where asked.
  static ContactEvent Of(const PairState& ps, Phase phase, bool withContacts) {
    ContactEvent e;
    e.kind = static_cast<Kind>(static_cast<int>(ps.trigger ? TriggerEnter : CollisionEnter) + static_cast<int>(phase));
    e.a = ps.a->collider;
    e.b = ps.b->collider;
    if (ps.a->body) e.bodyA = ps.a->body->rb;
    if (ps.b->body) e.bodyB = ps.b->body->rb;
    if (withContacts) e.contacts = ps.contacts;
    e.relativeVelocity = ps.relativeVelocity;
    return e;
  }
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
  for (auto& m : layerCollides) m = 0xffffffffu;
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

uint64_t WorldImpl::PairKey(const Collider* a, const Collider* b) {
  uint32_t x = static_cast<uint32_t>(a->GetInstanceID()), y = static_cast<uint32_t>(b->GetInstanceID());
  if (x > y) std::swap(x, y);
  return (static_cast<uint64_t>(x) << 32) | y;
}

BodyState* WorldImpl::OwnerOf(const btCollisionObject* o) {
  if (o->getUserIndex() == kKindBody) return static_cast<BodyState*>(o->getUserPointer());
  if (o->getUserIndex() == kKindCollider) return static_cast<ColliderState*>(o->getUserPointer())->body;
  return nullptr;
}

ColliderState* WorldImpl::ColliderAt(const btCollisionObject* o, int childIndex) {
  if (o->getUserIndex() == kKindCollider) return static_cast<ColliderState*>(o->getUserPointer());
  if (o->getUserIndex() != kKindBody) return nullptr;
  auto* b = static_cast<BodyState*>(o->getUserPointer());
  if (childIndex < 0 || childIndex >= b->compound->getNumChildShapes()) return nullptr;
  return static_cast<ColliderState*>(b->compound->getChildShape(childIndex)->getUserPointer());
}

bool WorldImpl::CollidersAllowed(const ColliderState* a, const ColliderState* b) const {
  if (a == b) return false;
  const int la = a->collider->Layer() & 31, lb = b->collider->Layer() & 31;
  if (!(layerCollides[la] & (1u << lb))) return false;
  if (!ignoredPairs.empty() && ignoredPairs.count(PairKey(a->collider, b->collider))) return false;
  return true;
}

bool WorldImpl::PairAllowed(const btCollisionObject* a, const btCollisionObject* b) const {
  BodyState* oa = OwnerOf(a);
  BodyState* ob = OwnerOf(b);
  if (oa == ob) return false;  // same body, or both static
  const bool trigger = IsTriggerObject(a) || IsTriggerObject(b);
  if (!trigger && a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
  if (a->getUserIndex() == kKindCollider && b->getUserIndex() == kKindCollider)
    return CollidersAllowed(static_cast<const ColliderState*>(a->getUserPointer()),
                            static_cast<const ColliderState*>(b->getUserPointer()));
  return true;
}

// ---------------------------------------------------------------- registration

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
  b->com = rb->HasCustomCenterOfMassInternal() ? rb->CustomCenterOfMassInternal() : Vec3(0.0f);
  const btTransform pose = BodyPoseFromTransform(b.get());
  b->body->setWorldTransform(pose);
  b->body->setInterpolationWorldTransform(pose);
  b->prevPose = b->curPose = pose;
  b->writtenVersion = rb->GetTransform()->Version();
  rb->SetStateInternal(b.get());
  BodyState* raw = b.get();
  raw->index = bodies.size();
  bodies.push_back(std::move(b));
  ApplyBodySettings(raw);
  // Colliders below now belong to this body.
  for (Collider* c : rb->GetGameObject()->GetComponentsInChildren<Collider>(true))
    if (ColliderState* s = c->StateInternal()) MarkDirty(s);
  raw->shapeDirty = false;
  MarkBodyDirty(raw);
  JointsBodyAdded(*this, rb);
}

void WorldImpl::ApplyBodySettings(BodyState* b) {
  Rigidbody* rb = b->rb;
  btRigidBody* body = b->body.get();
  const bool inWorld = body->isInWorld();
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
    const float mass = std::max(rb->Mass(), 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (b->compound->getNumChildShapes() > 0) b->compound->calculateLocalInertia(mass, inertia);
    if (!(inertia.x() > 0) || !(inertia.y() > 0) || !(inertia.z() > 0)) {
      const float i = 0.4f * mass * 0.25f;  // a sphere of 0.5 m when there is no shape
      inertia = btVector3(i, i, i);
    }
    body->setMassProps(mass, inertia);
    // Bullet keeps the world inertia of the last step (a new body's is the
    // constructor's unit one) until the step ends: a torque before then (a car
    // coming back with spinning wheels) would spin the body wildly.
    body->updateInertiaTensor();
    if (body->getActivationState() == DISABLE_DEACTIVATION) body->forceActivationState(ACTIVE_TAG);
    body->activate(true);
  }
  const uint32_t cons = rb->Constraints();
  body->setLinearFactor(btVector3((cons & kFreezePositionX) ? 0 : 1, (cons & kFreezePositionY) ? 0 : 1,
                                  (cons & kFreezePositionZ) ? 0 : 1));
  body->setAngularFactor(btVector3((cons & kFreezeRotationX) ? 0 : 1, (cons & kFreezeRotationY) ? 0 : 1,
                                   (cons & kFreezeRotationZ) ? 0 : 1));
  if (rb->IsKinematic()) world->addRigidBody(body, btBroadphaseProxy::KinematicFilter, btBroadphaseProxy::AllFilter);
  else world->addRigidBody(body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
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

void WorldImpl::RemoveBody(Rigidbody* rb) {
  BodyState* b = rb->StateInternal();
  if (!b) return;
  JointsBodyRemoved(*this, b);
  for (ColliderState* s : b->colliders) {
    if (s->object) {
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
  if (b->shapeDirty && b->dirtyIndex < dirtyBodies.size() && dirtyBodies[b->dirtyIndex] == b)
    dirtyBodies[b->dirtyIndex] = nullptr;
  const size_t i = b->index;
  if (i < bodies.size() && bodies[i].get() == b) {
    std::swap(bodies[i], bodies.back());
    bodies[i]->index = i;
    bodies.pop_back();
  }
}

void WorldImpl::AddCollider(Collider* c) {
  auto s = std::make_unique<ColliderState>();
  s->collider = c;
  c->SetStateInternal(s.get());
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

void WorldImpl::MarkDirty(ColliderState* s) {
  if (s->dirty) return;
  s->dirty = true;
  s->dirtyIndex = dirtyColliders.size();
  dirtyColliders.push_back(s);
}

void WorldImpl::ColliderChanged(Collider* c) {
  ColliderState* s = c->StateInternal();
  if (!s) return;
  s->shapeDirty = true;
  MarkDirty(s);
}

void WorldImpl::RemoveCollider(Collider* c, bool destroyed) {
  ColliderState* s = c->StateInternal();
  if (destroyed && !ignoredPartners.empty()) {
    // Only this collider's own entries: nothing scans the whole table.
    const uint32_t id = static_cast<uint32_t>(c->GetInstanceID());
    if (auto it = ignoredPartners.find(id); it != ignoredPartners.end()) {
      for (uint32_t other : it->second) {
        ignoredPairs.erase(id < other ? (static_cast<uint64_t>(id) << 32) | other
                                      : (static_cast<uint64_t>(other) << 32) | id);
        if (auto o = ignoredPartners.find(other); o != ignoredPartners.end()) {
          std::erase(o->second, id);
          if (o->second.empty()) ignoredPartners.erase(o);
        }
      }
      ignoredPartners.erase(it);
    }
  }
  if (!s) return;
  std::vector<ContactEvent> events;
  ExitPairsOf(s, events);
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
  Deliver(events);
}

void WorldImpl::AddWheel(WheelCollider* w) {
  if (!wheelIndex.emplace(w, wheels.size()).second) return;
  wheels.push_back(w);
}

void WorldImpl::RemoveWheel(WheelCollider* w) {
  auto it = wheelIndex.find(w);
  if (it == wheelIndex.end()) return;
  const size_t i = it->second;
  wheelIndex.erase(it);
  if (i + 1 < wheels.size()) {
    wheels[i] = wheels.back();
    wheelIndex[wheels[i]] = i;
  }
  wheels.pop_back();
}

// ---------------------------------------------------------------- shapes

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
      const Vec3 half = glm::max(glm::abs(d.size) * scale * 0.5f, Vec3(1e-4f));
      s->shape = std::make_unique<btBoxShape>(ToBt(half));
      s->volume = 8 * half.x * half.y * half.z;
      break;
    }
    case ColliderShape::Kind::Sphere: {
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
      const bool asHull = d.kind == ColliderShape::Kind::ConvexMesh || c->GetComponentInParent<Rigidbody>(true);
      if (asHull) {
        if (verts.empty()) break;
        auto hull = std::make_unique<btConvexHullShape>();
        Vec3 lo(1e30f), hi(-1e30f);
        for (const Vec3& v : verts) {
          const Vec3 p = v * scale;
          hull->addPoint(ToBt(p), false);
          lo = glm::min(lo, p);
          hi = glm::max(hi, p);
        }
        hull->recalcLocalAabb();
        hull->optimizeConvexHull();
        const Vec3 e = hi - lo;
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
        auto array = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(s->meshIndices.size() / 3), s->meshIndices.data(), 3 * static_cast<int>(sizeof(int)), n,
            s->meshVertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
        s->shape = std::make_unique<btBvhTriangleMeshShape>(array.get(), true);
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
      if (b->body->getBroadphaseHandle())
        world->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(b->body->getBroadphaseHandle(),
                                                                               dispatcher.get());
    }
    std::erase(b->colliders, s);
    MarkBodyDirty(b);
  }
  s->inCompound = false;
  s->body = nullptr;
}

void WorldImpl::PlaceOwnObject(ColliderState* s) {
  btTransform t;
  if (s->body) t = s->body->body->getWorldTransform() * s->local;
  else t = LocalPose(s->collider->GetTransform()) * btTransform(s->axisRot, ToBt(s->scaledCenter));
  s->object->setWorldTransform(t);
  s->object->setInterpolationWorldTransform(t);
  if (s->object->getBroadphaseHandle()) world->updateSingleAabb(s->object.get());
}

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
    const Vec3 invScale = 1.0f / glm::max(glm::abs(bt->LossyScale()), Vec3(1e-6f));
    for (ColliderState* s : b->colliders) {
      if (s->trigger || !s->shape) continue;
      const Vec3 centre = s->relPos + s->relRot * s->scaledCenter;
      com += centre * invScale * s->volume;
      total += s->volume;
    }
    com = total > 0 ? com / total : Vec3(0.0f);
  }
  // The body's frame sits at the centre of mass; colliders are placed relative to it.
  const Vec3 scale = bt->LossyScale();
  const Vec3 comScaled = com * scale;
  for (ColliderState* s : b->colliders) {
    s->local =
        btTransform(ToBt(s->relRot), ToBt(s->relPos - comScaled)) * btTransform(s->axisRot, ToBt(s->scaledCenter));
    if (!s->trigger && s->shape) cs->addChildShape(s->local, s->shape.get());
  }
  cs->recalculateLocalAabb();
  // Keep the object where it is while the centre of mass moves under it.
  const btTransform objectPose =
      b->body->getWorldTransform() * btTransform(btQuaternion::getIdentity(), ToBt(-(b->com * scale)));
  b->com = com;
  const btTransform pose = objectPose * btTransform(btQuaternion::getIdentity(), ToBt(comScaled));
  b->body->setWorldTransform(pose);
  b->body->setInterpolationWorldTransform(pose);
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
      for (GameObject* o = c->GetGameObject(); o && !owner; o = o->ParentObject())
        if (auto* rb = o->GetComponent<Rigidbody>()) owner = rb->StateInternal();
      const bool scaleChanged =
          glm::any(glm::greaterThan(glm::abs(glm::abs(c->GetTransform()->LossyScale()) - s->builtScale), Vec3(1e-5f)));
      const bool rebuild = s->shapeDirty || scaleChanged || !s->shape;
      if (owner == s->body && !rebuild && c->IsTrigger() == s->trigger && (s->object || s->inCompound)) continue;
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
    for (BodyState* b : dirty)
      if (b && b->shapeDirty) UpdateCompound(b);
  }
}

// ---------------------------------------------------------------- poses

btTransform WorldImpl::LocalPose(const Transform* t) const { return ToBt(t->Position() - origin, t->Rotation()); }

btTransform WorldImpl::BodyPoseFromTransform(const BodyState* b) const {
  Transform* t = BodyTransform(b);
  return LocalPose(t) * btTransform(btQuaternion::getIdentity(), ToBt(b->com * t->LossyScale()));
}

// Only written, never read back while the body simulates: far out the float
// transform is much coarser than the simulation.
void WorldImpl::WritePose(BodyState* b, const btTransform& pose) {
  Transform* t = BodyTransform(b);
  const btTransform objectPose = pose * btTransform(btQuaternion::getIdentity(), ToBt(-(b->com * t->LossyScale())));
  b->shownPosition = ToWorld(objectPose.getOrigin());
  b->shownRotation = glm::normalize(ToGlm(objectPose.getRotation()));
  t->SetPositionAndRotation(b->shownPosition, b->shownRotation);
  b->writtenVersion = t->Version();
  b->shownValid = true;
}

namespace {
// Centre-of-mass pose a move request asks for; what it leaves out stays as in current.
btTransform MoveTarget(const WorldImpl& w, const BodyState* b, const btTransform& current) {
  const btVector3 scaledCom = ToBt(b->com * BodyTransform(b)->LossyScale());
  const btQuaternion q = b->hasMoveRotation ? ToBt(b->moveRotation) : current.getRotation();
  const btVector3 p =
      b->hasMovePosition ? w.ToLocal(b->movePosition) : current.getOrigin() - current.getBasis() * scaledCom;
  return btTransform(q, p) * btTransform(btQuaternion::getIdentity(), scaledCom);
}
}  // namespace

void RelativePose(const Transform* t, const Transform* ancestor, Vec3& position, Quat& rotation) {
  Vec3 p(0.0f);
  Quat q(1, 0, 0, 0);
  const Transform* x = t;
  for (; x && x != ancestor; x = x->Parent()) {
    p = x->LocalPosition() + x->LocalRotation() * (x->LocalScale() * p);
    q = x->LocalRotation() * q;
  }
  if (x != ancestor || !ancestor) {
    const Quat inv = ancestor ? glm::inverse(ancestor->Rotation()) : Quat(1, 0, 0, 0);
    position = inv * (t->Position() - (ancestor ? ancestor->Position() : Vec3(0.0f)));
    rotation = inv * t->Rotation();
    return;
  }
  position = ancestor->LossyScale() * p;
  rotation = q;
}

btTransform WheelMount(const WorldImpl&, const Transform* wheel, const BodyState* body) {
  const Transform* bt = BodyTransform(body);
  Vec3 p;
  Quat q;
  RelativePose(wheel, bt, p, q);
  const btTransform& com = body->body->getWorldTransform();
  const btTransform objectPose = com * btTransform(btQuaternion::getIdentity(), ToBt(-(body->com * bt->LossyScale())));
  return objectPose * btTransform(ToBt(q), ToBt(p));
}

// ---------------------------------------------------------------- floating origin

Transform* WorldImpl::FocusTransform() {
  if (Transform* f = focus.Get()) return f;
  if (Transform* c = cameraFocus.Get())
    if (c->GetGameObject()->ActiveInHierarchy() && c->CompareTag(kFocusTag)) return c;
  cameraFocus.Reset();
  if (focusSearchWait > 0) {
    --focusSearchWait;
    return nullptr;
  }
  focusSearchWait = kFocusSearchInterval;
  if (!Runtime::Exists()) return nullptr;
  const std::vector<GameObject*> found = FindGameObjectsWithTag(kFocusTag);
  if (found.empty()) return nullptr;
  cameraFocus.Reset(found.front()->GetTransform());
  return found.front()->GetTransform();
}

void WorldImpl::UpdateOrigin() {
  Transform* f = FocusTransform();
  if (!f) return;
  const Vec3 p = f->Position();
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
  const Vec3 d = glm::abs(p - origin);
  if (std::max(d.x, std::max(d.y, d.z)) <= kOriginShiftDistance) return;
  ShiftOrigin(glm::round(p / kOriginGrid) * kOriginGrid);
}

// Moves everything by the same whole number of grid steps. Bodies keep their
// simulated state (exact for those near the focus, which land nearer the new
// origin than they were to the old); static colliders are placed again from
// their transforms.
void WorldImpl::ShiftOrigin(const Vec3& newOrigin) {
  const btVector3 delta = ToBt(origin - newOrigin);
  origin = newOrigin;
  ++originShifts;
  auto shift = [&delta](btTransform& t) { t.getOrigin() += delta; };
  for (auto& bp : bodies) {
    BodyState* b = bp.get();
    btRigidBody* body = b->body.get();
    btTransform t = body->getWorldTransform();
    shift(t);
    body->setWorldTransform(t);
    t = body->getInterpolationWorldTransform();
    shift(t);
    body->setInterpolationWorldTransform(t);
    shift(b->prevPose);
    shift(b->curPose);
  }
  for (auto& sp : colliders) {
    ColliderState* c = sp.get();
    if (!c->object) continue;
    const btTransform t = c->body
                              ? c->body->body->getWorldTransform() * c->local
                              : LocalPose(c->collider->GetTransform()) * btTransform(c->axisRot, ToBt(c->scaledCenter));
    c->object->setWorldTransform(t);
    c->object->setInterpolationWorldTransform(t);
  }
  // Every box in the broadphase moves by the same amount, so its trees keep
  // their shape and its pairs: the boxes are moved where they stand rather
  // than taken out and put back one by one.
  auto* dbvt = static_cast<btDbvtBroadphase*>(broadphase.get());
  std::vector<btDbvtNode*> stack;
  for (btDbvt& tree : dbvt->m_sets) {
    if (tree.m_root) stack.push_back(tree.m_root);
    while (!stack.empty()) {
      btDbvtNode* node = stack.back();
      stack.pop_back();
      node->volume.tMins() += delta;
      node->volume.tMaxs() += delta;
      if (node->isinternal()) {
        stack.push_back(node->childs[0]);
        stack.push_back(node->childs[1]);
      }
    }
  }
  btCollisionObjectArray& objects = world->getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i)
    if (btBroadphaseProxy* proxy = objects[i]->getBroadphaseHandle()) {
      proxy->m_aabbMin += delta;
      proxy->m_aabbMax += delta;
    }
  // Cached contact points, for pairs that are not tested again before they are read.
  const int n = dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    for (int j = 0; j < m->getNumContacts(); ++j) {
      btManifoldPoint& p = m->getContactPoint(j);
      p.m_positionWorldOnA += delta;
      p.m_positionWorldOnB += delta;
    }
  }
}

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
          btVector3 lp = ToLocal(p);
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
  lastDt = dt;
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
  GatherContacts();
}

void WorldImpl::Interpolate(float alpha) {
  for (auto& bp : bodies) bp->pendingTeleport = BodyTransform(bp.get())->Version() != bp->writtenVersion;
  for (auto& bp : bodies) {
    BodyState* b = bp.get();
    if (b->rb->IsKinematic() || b->rb->Interpolation() == RigidbodyInterpolation::None) continue;
    if (b->pendingTeleport) continue;  // set from outside: a teleport at the next step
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

// ---------------------------------------------------------------- contacts

void WorldImpl::ClearManifolds(const btCollisionObject* a, const btCollisionObject* b) {
  btBroadphaseProxy* pa = const_cast<btCollisionObject*>(a)->getBroadphaseHandle();
  btBroadphaseProxy* pb = const_cast<btCollisionObject*>(b)->getBroadphaseHandle();
  if (!pa || !pb) return;
  btBroadphasePair* pair = world->getPairCache()->findPair(pa, pb);
  if (!pair || !pair->m_algorithm) return;
  btManifoldArray manifolds;
  pair->m_algorithm->getAllContactManifolds(manifolds);
  for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
}

void WorldImpl::GatherContacts() {
  ++stamp;
  const int n = dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const int np = m->getNumContacts();
    if (np == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    const bool trig = IsTriggerObject(o0) || IsTriggerObject(o1);
    const float limit = trig ? kTriggerTouchDistance : kTouchDistance;
    // Points of one manifold nearly always name the same two colliders: the
    // pair is looked up once for a run of them.
    ColliderState* last0 = nullptr;
    ColliderState* last1 = nullptr;
    PairState* ps = nullptr;
    bool swap = false;
    for (int j = 0; j < np; ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      if (p.getDistance() > limit) continue;
      ColliderState* s0 = ColliderAt(o0, p.m_index0);
      ColliderState* s1 = ColliderAt(o1, p.m_index1);
      if (s0 != last0 || s1 != last1 || !last0) {
        last0 = s0;
        last1 = s1;
        ps = nullptr;
        if (!s0 || !s1 || s0->body == s1->body || !CollidersAllowed(s0, s1)) continue;
        swap = s0->collider->GetInstanceID() > s1->collider->GetInstanceID();
        ps = &FindOrAddPair(swap ? s1 : s0, swap ? s0 : s1);
        if (ps->stamp != stamp) {
          ps->stamp = stamp;
          ps->trigger = s0->collider->IsTrigger() || s1->collider->IsTrigger();
          // A touching pair at rest sends nothing this step: its points stay as last reported.
          const bool aAwake = ps->a->body && ps->a->body->body->isActive();
          const bool bAwake = ps->b->body && ps->b->body->body->isActive();
          ps->quiet = ps->touching && !aAwake && !bAwake;
          if (!ps->quiet) {
            ps->contacts.clear();
            const btVector3 va = ps->a->body ? ps->a->body->preStepVelocity : btVector3(0, 0, 0);
            const btVector3 vb = ps->b->body ? ps->b->body->preStepVelocity : btVector3(0, 0, 0);
            ps->relativeVelocity = ToGlm(vb - va);
          }
        }
      }
      if (!ps || ps->trigger || ps->quiet || ps->contacts.size() >= 16) continue;
      ContactPoint cp;
      // Bullet's normal points from body1 toward body0.
      const btVector3 normalToward0 = p.m_normalWorldOnB;
      cp.normal = ToGlm(swap ? -normalToward0 : normalToward0);
      cp.point = ToWorld(swap ? p.getPositionWorldOnB() : p.getPositionWorldOnA());
      cp.separation = p.getDistance();
      cp.thisCollider = ps->a->collider;
      cp.otherCollider = ps->b->collider;
      ps->contacts.push_back(std::move(cp));
    }
  }
  std::vector<ContactEvent> events;
  for (auto it = pairs.begin(); it != pairs.end();) {
    PairState& ps = it->second;
    const bool current = ps.stamp == stamp;
    ContactEvent::Phase phase = ContactEvent::Exit;
    if (current && !ps.touching) {
      ps.touching = true;
      phase = ContactEvent::Enter;
    } else if (current) {
      // Resting pairs of sleeping or static objects send no stay reports.
      if (ps.quiet) {
        ++it;
        continue;
      }
      phase = ContactEvent::Stay;
    }
    events.push_back(ContactEvent::Of(ps, phase, true));
    ++it;
    if (!current) ErasePair(ps);
  }
  Deliver(events);
}

// A pair is listed with both colliders, so removing one visits only its own pairs.
PairState& WorldImpl::FindOrAddPair(ColliderState* a, ColliderState* b) {
  const uint64_t key = PairKey(a->collider, b->collider);
  auto [it, added] = pairs.try_emplace(key);
  PairState& ps = it->second;
  if (added) {
    ps.key = key;
    ps.a = a;
    ps.b = b;
    ps.slotA = a->pairs.size();
    a->pairs.push_back(&ps);
    ps.slotB = b->pairs.size();
    b->pairs.push_back(&ps);
  }
  return ps;
}

void WorldImpl::ErasePair(PairState& ps) {
  auto unlist = [](ColliderState* s, size_t slot) {
    PairState* last = s->pairs.back();
    s->pairs[slot] = last;
    (last->a == s ? last->slotA : last->slotB) = slot;
    s->pairs.pop_back();
  };
  unlist(ps.a, ps.slotA);
  unlist(ps.b, ps.slotB);
  pairs.erase(ps.key);
}

void WorldImpl::ExitPairsOf(ColliderState* s, std::vector<ContactEvent>& events) {
  while (!s->pairs.empty()) {
    PairState& ps = *s->pairs.back();
    if (ps.touching) events.push_back(ContactEvent::Of(ps, ContactEvent::Exit, false));
    ErasePair(ps);
  }
}

namespace {
// Listeners on the collider's object and on its body's object, each once.
void CollectListeners(Collider* c, Rigidbody* body, std::vector<Ref<Component>>& out) {
  out.clear();
  auto add = [&out](GameObject* o) {
    for (auto& comp : o->Components())
      if (dynamic_cast<IContactListener*>(comp.get()) && comp->IsActiveAndEnabled()) out.emplace_back(comp.get());
  };
  add(c->GetGameObject());
  if (body && body->GetGameObject() != c->GetGameObject()) add(body->GetGameObject());
}

void DeliverSide(const ContactEvent& e, bool sideA, std::vector<Ref<Component>>& listeners) {
  Collider* self = sideA ? e.a.Get() : e.b.Get();
  Collider* other = sideA ? e.b.Get() : e.a.Get();
  Rigidbody* selfBody = sideA ? e.bodyA.Get() : e.bodyB.Get();
  Rigidbody* otherBody = sideA ? e.bodyB.Get() : e.bodyA.Get();
  if (!self || !other) return;
  CollectListeners(self, selfBody, listeners);
  if (listeners.empty()) return;
  Collision col;
  const bool trigger = e.kind == ContactEvent::TriggerEnter || e.kind == ContactEvent::TriggerStay ||
                       e.kind == ContactEvent::TriggerExit;
  if (!trigger) {
    col.collider = other;
    col.rigidbody = otherBody;
    col.transform = otherBody ? otherBody->GetTransform() : other->GetTransform();
    col.relativeVelocity = sideA ? e.relativeVelocity : -e.relativeVelocity;
    col.contacts = e.contacts;
    if (!sideA)
      for (auto& cp : col.contacts) {
        cp.normal = -cp.normal;
        std::swap(cp.thisCollider, cp.otherCollider);
      }
  }
  for (auto& ref : listeners) {
    Component* comp = ref.Get();
    if (!comp || !Alive(other)) continue;
    auto* l = dynamic_cast<IContactListener*>(comp);
    switch (e.kind) {
      case ContactEvent::TriggerEnter: l->OnTriggerEnter(other); break;
      case ContactEvent::TriggerStay: l->OnTriggerStay(other); break;
      case ContactEvent::TriggerExit: l->OnTriggerExit(other); break;
      case ContactEvent::CollisionEnter: l->OnCollisionEnter(col); break;
      case ContactEvent::CollisionStay: l->OnCollisionStay(col); break;
      case ContactEvent::CollisionExit: l->OnCollisionExit(col); break;
    }
  }
}
}  // namespace

void WorldImpl::Deliver(std::vector<ContactEvent>& events) {
  if (events.empty()) return;
  std::vector<Ref<Component>> listeners;
  for (const ContactEvent& e : events) {
    const bool exit = e.kind == ContactEvent::TriggerExit || e.kind == ContactEvent::CollisionExit;
    // A collider removed by an earlier report already sent its exits.
    if (!exit && (!e.a || !e.b || !e.a->StateInternal() || !e.b->StateInternal())) continue;
    DeliverSide(e, true, listeners);
    DeliverSide(e, false, listeners);
  }
}

// ---------------------------------------------------------------- wheel rays

// Ray casts: Bullet's convex casts lose hits on large boxes (a ground tile seen
// from a wheel a few hundred metres out), so boxes, alone or inside a compound,
// are tested exactly here and every other shape goes to Bullet's own test.
namespace {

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
    m_closestHitFraction = outer.addSingleResult(r, normalInWorld);
    return m_closestHitFraction;
  }
  btCollisionWorld::RayResultCallback& outer;
  int childIndex;
};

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
    const btVector3 a = inv * from, b = inv * to;
    const btVector3 d = b - a;
    float tEnter = 0, tExit = 1;
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
      if (std::abs(d[i]) < 1e-12f) {
        if (a[i] < -half[i] || a[i] > half[i]) return;
        continue;
      }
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

void CastRay(btCollisionWorld& world, const btVector3& from, const btVector3& to,
             btCollisionWorld::RayResultCallback& cb) {
  RayVisitor visitor(from, to, cb);
  world.getBroadphase()->rayTest(from, to, visitor);
}

}  // namespace

bool WheelRay(WorldImpl& w, const btVector3& from, const btVector3& to, const BodyState* self, WheelRayHit& out) {
  struct Callback final : btCollisionWorld::ClosestRayResultCallback {
    Callback(const btVector3& a, const btVector3& b, const BodyState* s) : ClosestRayResultCallback(a, b), self(s) {
      m_flags |= kRayFlags;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (IsTriggerObject(o)) return false;
      const BodyState* owner = WorldImpl::OwnerOf(o);
      if (owner == self && self) return false;
      // Bodies riding inside the car (the seated player, cargo) are not road.
      if (self && owner && owner->rb && self->rb && owner->rb->GetTransform()->IsChildOf(self->rb->GetTransform()))
        return false;
      return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
      const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
      ColliderState* s = WorldImpl::ColliderAt(r.m_collisionObject, child);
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

}  // namespace PhysicsDetail

// ================================================================ service

using namespace PhysicsDetail;

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<WorldImpl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::Find() { return Runtime::Exists() ? Runtime::Get().FindService<PhysicsWorld>() : nullptr; }
PhysicsWorld& PhysicsWorld::Get() { return Runtime::Get().Service<PhysicsWorld>(); }

void PhysicsWorld::FixedStep(float dt) { impl_->Step(dt); }

Vec3 PhysicsWorld::Origin() const { return impl_->origin; }
uint32_t PhysicsWorld::OriginShifts() const { return impl_->originShifts; }

void PhysicsWorld::PreUpdate() {
  const TimeState& t = Runtime::Get().TimeData();
  const float alpha = t.fixedDeltaTime > 0 ? std::clamp(t.accumulator / t.fixedDeltaTime, 0.0f, 1.0f) : 1.0f;
  impl_->Interpolate(alpha);
}

// ================================================================ queries

namespace {

WorldImpl& QueryWorld() {
  WorldImpl& w = PhysicsWorld::Get().Impl();
  if (!w.dirtyColliders.empty() || w.anyBodyDirty || w.syncedFrame != Time::FrameCount()) w.SyncTransforms(0);
  return w;
}

bool ColliderPasses(const WorldImpl& w, const ColliderState* s, uint32_t mask, QueryTriggerInteraction q) {
  if (!s) return false;
  if (!(mask & (1u << (s->collider->Layer() & 31)))) return false;
  if (s->collider->IsTrigger() && !w.TriggerVisible(q)) return false;
  return true;
}

RaycastHit MakeHit(const WorldImpl& w, ColliderState* s, const btVector3& point, const btVector3& normal,
                   float distance) {
  RaycastHit h;
  h.point = w.ToWorld(point);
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

struct QueryRay final : btCollisionWorld::RayResultCallback {
  QueryRay(WorldImpl& w, uint32_t m, QueryTriggerInteraction q, bool all)
      : world(w), mask(m), triggers(q), collectAll(all) {
    m_flags |= kRayFlags;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o->getUserIndex() == kKindNone) return false;
    if (IsTriggerObject(o) && !world.TriggerVisible(triggers)) return false;
    return true;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
    ColliderState* s =
        WorldImpl::ColliderAt(r.m_collisionObject, r.m_collisionObject->getUserIndex() == kKindBody ? child : 0);
    if (!ColliderPasses(world, s, mask, triggers)) return m_closestHitFraction;
    const btVector3 normal =
        normalInWorld ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (collectAll) {
      hits.push_back({s, r.m_hitFraction, normal});
      m_collisionObject = r.m_collisionObject;
      return m_closestHitFraction;  // keep looking
    }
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
  if (!(len > 1e-12f) || !(maxDistance > 0) || std::isnan(maxDistance)) return false;
  length = std::min(maxDistance, kMaxRayLength);
  from = w.ToLocal(origin);
  to = from + ToBt(direction / len * length);
  return true;
}

struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
  OverlapCallback(WorldImpl& w, uint32_t m, QueryTriggerInteraction q) : world(w), mask(m), triggers(q) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o->getUserIndex() == kKindNone) return false;
    if (IsTriggerObject(o) && !world.TriggerVisible(triggers)) return false;
    return true;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    if (cp.getDistance() > 0) return 0;
    for (auto [w, idx] : {std::pair{w0, i0}, std::pair{w1, i1}}) {
      const btCollisionObject* o = w->getCollisionObject();
      if (o->getUserIndex() == kKindNone) continue;  // the query volume
      auto* s = static_cast<ColliderState*>(w->getCollisionShape()->getUserPointer());
      if (!s) s = WorldImpl::ColliderAt(o, o->getUserIndex() == kKindBody ? idx : 0);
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

std::vector<Collider*> Overlap(btCollisionShape& shape, const btTransform& pose, uint32_t mask,
                               QueryTriggerInteraction q) {
  WorldImpl& w = QueryWorld();
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(btTransform(pose.getRotation(), pose.getOrigin() - ToBt(w.origin)));
  OverlapCallback cb(w, mask, q);
  w.world->contactTest(&probe, cb);
  return cb.found;
}

}  // namespace

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
  WorldImpl& w = QueryWorld();
  btVector3 from, to;
  float length;
  if (!RayEnds(w, origin, direction, maxDistance, from, to, length)) return false;
  QueryRay cb(w, layerMask, triggers, false);
  CastRay(*w.world, from, to, cb);
  if (!cb.best.s) return false;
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
  std::sort(cb.hits.begin(), cb.hits.end(), [](auto& a, auto& b) { return a.fraction < b.fraction; });
  for (auto& h : cb.hits) out.push_back(MakeHit(w, h.s, from.lerp(to, h.fraction), h.normal, h.fraction * length));
  return out;
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& center, float radius, uint32_t layerMask,
                                              QueryTriggerInteraction triggers) {
  btSphereShape shape(std::max(radius, 1e-4f));
  return Overlap(shape, ToBt(center, Math::Identity()), layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& orientation,
                                           uint32_t layerMask, QueryTriggerInteraction triggers) {
  btBoxShape shape(ToBt(glm::max(glm::abs(halfExtents), Vec3(1e-4f))));
  return Overlap(shape, ToBt(center, orientation), layerMask, triggers);
}

void Physics::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
  if (!a || !b || a == b) return;
  WorldImpl& w = PhysicsWorld::Get().Impl();
  const uint64_t key = WorldImpl::PairKey(a, b);
  const uint32_t ia = static_cast<uint32_t>(a->GetInstanceID()), ib = static_cast<uint32_t>(b->GetInstanceID());
  if (!ignore) {
    if (!w.ignoredPairs.erase(key)) return;
    for (auto [x, y] : {std::pair{ia, ib}, std::pair{ib, ia}})
      if (auto it = w.ignoredPartners.find(x); it != w.ignoredPartners.end()) {
        std::erase(it->second, y);
        if (it->second.empty()) w.ignoredPartners.erase(it);
      }
    return;
  }
  if (w.ignoredPairs.insert(key).second) {
    w.ignoredPartners[ia].push_back(ib);
    w.ignoredPartners[ib].push_back(ia);
  }
  // Drop contacts Bullet already holds for the pair so they push no more.
  ColliderState* sa = a->StateInternal();
  ColliderState* sb = b->StateInternal();
  auto objectOf = [](ColliderState* s) -> const btCollisionObject* {
    if (!s) return nullptr;
    if (s->object) return s->object.get();
    return s->body ? s->body->body.get() : nullptr;
  };
  const btCollisionObject* oa = objectOf(sa);
  const btCollisionObject* ob = objectOf(sb);
  if (oa && ob) w.ClearManifolds(oa, ob);
}

bool Physics::GetIgnoreCollision(const Collider* a, const Collider* b) {
  if (!a || !b) return false;
  PhysicsWorld* pw = PhysicsWorld::Find();
  return pw && pw->Impl().ignoredPairs.count(WorldImpl::PairKey(a, b)) > 0;
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) return;
  WorldImpl& w = PhysicsWorld::Get().Impl();
  auto set = [&](int x, int y) {
    if (ignore) w.layerCollides[x] &= ~(1u << y);
    else w.layerCollides[x] |= 1u << y;
  };
  set(layerA, layerB);
  set(layerB, layerA);
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
  if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) return false;
  return !(PhysicsWorld::Get().Impl().layerCollides[layerA] & (1u << layerB));
}

Vec3 Physics::Gravity() { return ToGlm(PhysicsWorld::Get().Impl().world->getGravity()); }

void Physics::SetGravity(const Vec3& g) {
  WorldImpl& w = PhysicsWorld::Get().Impl();
  w.world->setGravity(ToBt(g));
  for (auto& b : w.bodies)
    if (b->rb->UseGravity()) {
      b->body->setGravity(ToBt(g));
      b->body->activate(true);
    }
}

bool Physics::QueriesHitTriggers() { return PhysicsWorld::Get().Impl().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool hit) { PhysicsWorld::Get().Impl().queriesHitTriggers = hit; }
void Physics::SyncTransforms() { PhysicsWorld::Get().Impl().SyncTransforms(0); }

void Physics::SetFocus(Transform* focus) { PhysicsWorld::Get().Impl().focus.Reset(focus); }
Transform* Physics::Focus() { return PhysicsWorld::Get().Impl().FocusTransform(); }

// ================================================================ layers

namespace {
std::array<std::string, 32>& LayerNames() {
  static std::array<std::string, 32> names = [] {
    std::array<std::string, 32> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
  }();
  return names;
}
}  // namespace

void LayerMask::SetLayerName(int layer, std::string name) {
  if (layer >= 0 && layer < 32) LayerNames()[static_cast<size_t>(layer)] = std::move(name);
}
std::string LayerMask::LayerToName(int layer) {
  return layer >= 0 && layer < 32 ? LayerNames()[static_cast<size_t>(layer)] : std::string();
}
int LayerMask::NameToLayer(std::string_view name) {
  if (name.empty()) return -1;
  for (int i = 0; i < 32; ++i)
    if (LayerNames()[static_cast<size_t>(i)] == name) return i;
  return -1;
}
uint32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  uint32_t m = 0;
  for (auto n : names)
    if (int l = NameToLayer(n); l >= 0) m |= 1u << l;
  return m;
}

GameObject* Collision::Object() const {
  if (Rigidbody* r = rigidbody.Get()) return r->GetGameObject();
  if (Collider* c = collider.Get()) return c->GetGameObject();
  return nullptr;
}

}  // namespace Engine

#pragma once
// Private to the physics layer: the Bullet objects behind bodies and colliders.

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionFilter.h"
#include "engine/physics/FloatingOrigin.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {
class WheelCollider;
}

namespace Engine::PhysicsDetail {

inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 ToGlm(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat ToGlm(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const Vec3& p, const Quat& q) { return btTransform(ToBt(q), ToBt(p)); }

// What a Bullet collision object stands for (its user index).
enum ObjectKind : int { kKindNone = 0, kKindBody = 1, kKindCollider = 2 };

struct BodyState;
struct PairState;
struct WorldImpl;

// Joints (Joint.cpp): the world keeps their constraints in step with the bodies.
struct JointSet;
struct JointSetDeleter {
  void operator()(JointSet* set) const;
};
void JointsBodyAdded(WorldImpl& w, Rigidbody* rb);
void JointsBodyRemoved(WorldImpl& w, BodyState* b);  // before its Bullet body goes
void JointsBodyRebuilt(WorldImpl& w, BodyState* b);  // new compound or centre of mass
void StepJoints(WorldImpl& w);                       // builds what changed, before each step
void ReleaseJoints(WorldImpl& w);

struct ColliderState {
  Collider* collider = nullptr;
  BodyState* body = nullptr;                // owner; null for a static collider
  std::unique_ptr<btCollisionShape> shape;  // user pointer: this state
  std::unique_ptr<btStridingMeshInterface> mesh;
  std::vector<btScalar> meshVertices;
  std::vector<int> meshIndices;
  std::unique_ptr<btCollisionObject> object;  // own object: static colliders and triggers
  bool inCompound = false;
  bool dirty = true;       // owner and shape to be worked out again
  bool shapeDirty = true;  // shape to be rebuilt
  bool trigger = false;    // as built
  uint32_t version = 0xffffffffu;
  Vec3 builtScale{1.0f};
  btTransform local = btTransform::getIdentity();  // in the owner body's centre-of-mass frame
  Vec3 relPos{0.0f};                               // collider object relative to the body object
  Quat relRot{1, 0, 0, 0};
  Vec3 scaledCenter{0.0f};  // shape centre in the collider object's frame, scale applied
  btQuaternion axisRot = btQuaternion::getIdentity();
  float volume = 0;
  size_t index = 0;               // in WorldImpl::colliders
  size_t dirtyIndex = 0;          // in WorldImpl::dirtyColliders while dirty
  std::vector<PairState*> pairs;  // reported pairs this collider is part of
};

struct BodyState {
  Rigidbody* rb = nullptr;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  std::vector<ColliderState*> colliders;  // solid ones in the compound and attached triggers
  bool shapeDirty = true;
  bool kinematicBuilt = false;
  uint32_t writtenVersion = 0xffffffffu;
  Vec3 com{0.0f};  // local centre of mass in use
  btTransform prevPose = btTransform::getIdentity();
  btTransform curPose = btTransform::getIdentity();
  bool hasMovePosition = false, hasMoveRotation = false;
  Vec3 movePosition{0.0f};
  Quat moveRotation{1, 0, 0, 0};
  bool moveApplied = false;
  btVector3 moveLinear{0, 0, 0}, moveAngular{0, 0, 0};
  btVector3 preStepVelocity{0, 0, 0};
  bool kinematicMoved = false;
  int groundedWheels = 0;
  // The object pose last written to the transform (interpolated or simulated).
  bool shownValid = false;
  bool pendingTeleport = false;  // set from outside before this frame's interpolation
  Vec3 shownPosition{0.0f};
  Quat shownRotation{1, 0, 0, 0};
  size_t index = 0;       // in WorldImpl::bodies
  size_t dirtyIndex = 0;  // in WorldImpl::dirtyBodies while its shape is dirty
};

struct PairState {
  ColliderState* a = nullptr;  // lower instance id
  ColliderState* b = nullptr;
  uint32_t stamp = 0;
  bool touching = false;  // reported as entered
  bool trigger = false;
  bool quiet = false;                  // touching and both sides at rest this step: no report
  std::vector<ContactPoint> contacts;  // from a's side
  Vec3 relativeVelocity{0.0f};         // b's velocity minus a's
  uint64_t key = 0;
  size_t slotA = 0, slotB = 0;  // in a->pairs and b->pairs
};

// What a Bullet collision object stands for, from its user index.
inline BodyState* OwnerOf(const btCollisionObject* o);
inline ColliderState* ColliderAt(const btCollisionObject* o, int childIndex);

inline bool IsTriggerObject(const btCollisionObject* o) {
  return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}
inline Transform* BodyTransform(const BodyState* b) { return b->rb->GetTransform(); }

// For the shapes left to Bullet's ray test (spheres, capsules, hulls) the GJK cast is the exact one.
inline constexpr unsigned kRayFlags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;

// A trigger or collision report, taken while the world is consistent and
// delivered afterwards (listeners may change the world).
struct ContactEvent {
  enum Kind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionStay, CollisionExit } kind;
  Ref<Collider> a, b;
  Ref<Rigidbody> bodyA, bodyB;
  std::vector<ContactPoint> contacts;  // a's side
  Vec3 relativeVelocity{0.0f};         // b minus a

  enum Phase { Enter = 0, Stay = 1, Exit = 2 };
  // A report of the pair as it stands; the touch points only where asked.
  static ContactEvent Of(const PairState& ps, Phase phase, bool withContacts);
};

// The touching pairs of colliders (Contacts.cpp): found from Bullet's
// manifolds after each step, reported as they enter, stay and exit.
class ContactTracker {
 public:
  // Reads this step's manifolds; returns the reports to deliver.
  void Gather(btDispatcher& dispatcher, const WorldImpl& w, std::vector<ContactEvent>& events);
  // Ends the pairs a leaving collider is part of, with exit reports for the touching ones.
  void ExitPairsOf(ColliderState* s, std::vector<ContactEvent>& events);
  // Sends the reports to the listeners on both sides.
  static void Deliver(std::vector<ContactEvent>& events);

 private:
  PairState& FindOrAddPair(ColliderState* a, ColliderState* b);
  void ErasePair(PairState& ps);

  std::unordered_map<uint64_t, PairState> pairs_;  // nodes never move, so colliders keep pointers
  uint32_t stamp_ = 0;
};

// Drops the contact points Bullet holds for two objects.
void ClearManifolds(btCollisionWorld& world, const btCollisionObject* a, const btCollisionObject* b);

// Asks the world whether two objects may meet before Bullet tests them.
class Dispatcher final : public btCollisionDispatcher {
 public:
  Dispatcher(btCollisionConfiguration* c, WorldImpl* w) : btCollisionDispatcher(c), world_(w) {}
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;

 private:
  WorldImpl* world_;
};
class PairCache;

// The physics world's state. The Bullet objects and the registered bodies,
// colliders and wheels are its own; the floating origin, the collision filter
// and the contact pairs are concepts of their own that it holds. Its work is
// spread by concept: PhysicsWorld.cpp (set-up), Registration.cpp, Shapes.cpp,
// Poses.cpp (poses and the floating origin), Step.cpp (sync and step),
// Contacts.cpp, WheelRays.cpp, Queries.cpp and Layers.cpp.
struct WorldImpl {
  WorldImpl();
  ~WorldImpl();

  // Registration, from the components (Registration.cpp).
  void AddBody(Rigidbody* rb);
  void RemoveBody(Rigidbody* rb);
  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c, bool destroyed);
  void ColliderChanged(Collider* c);  // shape, trigger flag or parent
  void MarkDirty(ColliderState* s);
  void MarkBodyDirty(BodyState* b);
  void AddWheel(WheelCollider* w);
  void RemoveWheel(WheelCollider* w);
  void ApplyBodySettings(BodyState* b);  // mass, kinematic, gravity, constraints

  // Shapes and compounds (Shapes.cpp): brings owners and shapes up to date.
  void Flush();
  void UpdateCompound(BodyState* b);
  void BuildShape(ColliderState* s);
  void Detach(ColliderState* s);
  void Attach(ColliderState* s);
  void PlaceOwnObject(ColliderState* s);

  // Sync and step (Step.cpp).
  void SyncTransforms(float dt);
  void Step(float dt);
  void Interpolate(float alpha);
  void RestoreNested(bool keepTeleports);
  // Brings the world up to date for a query between steps.
  void SyncForQuery() {
    if (!dirtyColliders.empty() || anyBodyDirty || syncedFrame != Time::FrameCount()) SyncTransforms(0);
  }

  // Poses (Poses.cpp).
  btTransform BodyPoseFromTransform(const BodyState* b) const;
  void WritePose(BodyState* b, const btTransform& pose);
  void UpdateOrigin();
  void ShiftOrigin(const Vec3& newOrigin);

  // The dispatcher's object-level filter, and the collider-level one.
  bool PairAllowed(const btCollisionObject* a, const btCollisionObject* b) const;
  bool CollidersAllowed(const ColliderState* a, const ColliderState* b) const {
    return a != b && filter.Allowed(a->collider->Layer(), b->collider->Layer(),
                                    static_cast<uint32_t>(a->collider->GetInstanceID()),
                                    static_cast<uint32_t>(b->collider->GetInstanceID()));
  }

  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<Dispatcher> dispatcher;
  std::unique_ptr<PairCache> pairCache;  // outlives the broadphase that uses it
  std::unique_ptr<btBroadphaseInterface> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;

  std::vector<std::unique_ptr<BodyState>> bodies;
  std::vector<std::unique_ptr<ColliderState>> colliders;
  std::vector<ColliderState*> dirtyColliders;  // null where a listed collider left the world
  std::vector<WheelCollider*> wheels;
  std::vector<WheelCollider*> steppedWheels;  // scratch: this step's wheels of simulated bodies
  std::unordered_map<const WheelCollider*, size_t> wheelIndex;
  std::vector<BodyState*> dirtyBodies;  // null where a listed body left the world
  bool anyBodyDirty = false;
  int64_t syncedFrame = -1;

  FloatingOrigin origin;
  CollisionFilter filter;
  ContactTracker contacts;
  std::unique_ptr<JointSet, JointSetDeleter> joints;  // made by the first joint
};

inline BodyState* OwnerOf(const btCollisionObject* o) {
  if (o->getUserIndex() == kKindBody) return static_cast<BodyState*>(o->getUserPointer());
  if (o->getUserIndex() == kKindCollider) return static_cast<ColliderState*>(o->getUserPointer())->body;
  return nullptr;
}

inline ColliderState* ColliderAt(const btCollisionObject* o, int childIndex) {
  if (o->getUserIndex() == kKindCollider) return static_cast<ColliderState*>(o->getUserPointer());
  if (o->getUserIndex() != kKindBody) return nullptr;
  auto* b = static_cast<BodyState*>(o->getUserPointer());
  if (childIndex < 0 || childIndex >= b->compound->getNumChildShapes()) return nullptr;
  return static_cast<ColliderState*>(b->compound->getChildShape(childIndex)->getUserPointer());
}

// Pose of t relative to ancestor (position along the ancestor's axes in metres,
// its scale applied), composed from the local poses alone, so it is as exact
// far from the origin as near it. Falls back to world poses when ancestor is
// not above t.
void RelativePose(const Transform* t, const Transform* ancestor, Vec3& position, Quat& rotation);

// Centre-of-mass pose a body's move request asks for; what it leaves out stays as in current.
btTransform MoveTarget(const WorldImpl& w, const BodyState* b, const btTransform& current);

// A wheel's mount in Bullet space: its body's simulated pose times the wheel's
// pose relative to the body (never the float world transform, which is coarse
// far out and may show an interpolated pose).
btTransform WheelMount(const WorldImpl& w, const Transform* wheel, const BodyState* body);

// Ray against the world for a wheel: its own body and all triggers are ignored.
struct WheelRayHit {
  btVector3 point, normal;
  float fraction = 1;
  const btCollisionObject* object = nullptr;
  ColliderState* collider = nullptr;
};
bool WheelRay(WorldImpl& w, const btVector3& from, const btVector3& to, const BodyState* self, WheelRayHit& out);

// A ray through the broadphase (WheelRays.cpp): boxes are tested exactly,
// other shapes by Bullet; results go to cb.
void CastRay(btCollisionWorld& world, const btVector3& from, const btVector3& to,
             btCollisionWorld::RayResultCallback& cb);

}  // namespace Engine::PhysicsDetail

// Poses between Bullet and the transforms, and the floating origin: the
// simulation runs near the origin of a grid that follows the focus.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Rigidbody.h"

namespace Engine::PhysicsDetail {

btTransform WorldImpl::BodyPoseFromTransform(const BodyState* b) const {
  Transform* t = BodyTransform(b);
  return origin.LocalPose(t) * btTransform(btQuaternion::getIdentity(), ToBt(b->com * t->LossyScale()));
}

// Only written, never read back while the body simulates: far out the float
// transform is much coarser than the simulation.
void WorldImpl::WritePose(BodyState* b, const btTransform& pose) {
  Transform* t = BodyTransform(b);
  const btTransform objectPose = pose * btTransform(btQuaternion::getIdentity(), ToBt(-(b->com * t->LossyScale())));
  b->shownPosition = origin.ToWorld(objectPose.getOrigin());
  b->shownRotation = glm::normalize(ToGlm(objectPose.getRotation()));
  t->SetPositionAndRotation(b->shownPosition, b->shownRotation);
  b->writtenVersion = t->Version();
  b->shownValid = true;
}

// Centre-of-mass pose a move request asks for; what it leaves out stays as in current.
btTransform MoveTarget(const WorldImpl& w, const BodyState* b, const btTransform& current) {
  const btVector3 scaledCom = ToBt(b->com * BodyTransform(b)->LossyScale());
  const btQuaternion q = b->hasMoveRotation ? ToBt(b->moveRotation) : current.getRotation();
  const btVector3 p =
      b->hasMovePosition ? w.origin.ToLocal(b->movePosition) : current.getOrigin() - current.getBasis() * scaledCom;
  return btTransform(q, p) * btTransform(btQuaternion::getIdentity(), scaledCom);
}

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

namespace {
constexpr const char* kFocusTag = "MainCamera";
constexpr int kFocusSearchInterval = 50;  // steps between searches for a tagged focus while none is found
}  // namespace

Transform* FloatingOrigin::Focus() {
  if (Transform* f = focus_.Get()) return f;
  if (Transform* c = cameraFocus_.Get())
    if (c->GetGameObject()->ActiveInHierarchy() && c->CompareTag(kFocusTag)) return c;
  cameraFocus_.Reset();
  if (focusSearchWait_ > 0) {
    --focusSearchWait_;
    return nullptr;
  }
  focusSearchWait_ = kFocusSearchInterval;
  if (!Runtime::Exists()) return nullptr;
  const std::vector<GameObject*> found = FindGameObjectsWithTag(kFocusTag);
  if (found.empty()) return nullptr;
  cameraFocus_.Reset(found.front()->GetTransform());
  return found.front()->GetTransform();
}

bool FloatingOrigin::NextOrigin(Vec3& out) {
  Transform* f = Focus();
  if (!f) return false;
  const Vec3 p = f->Position();
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
  const Vec3 d = glm::abs(p - origin_);
  if (std::max(d.x, std::max(d.y, d.z)) <= kShiftDistance) return false;
  out = glm::round(p / kGrid) * kGrid;
  return true;
}

btVector3 FloatingOrigin::MoveTo(const Vec3& newOrigin) {
  const Vec3 d = origin_ - newOrigin;
  origin_ = newOrigin;
  ++shifts_;
  return btVector3(d.x, d.y, d.z);
}

void WorldImpl::UpdateOrigin() {
  Vec3 next;
  if (origin.NextOrigin(next)) ShiftOrigin(next);
}

// Moves everything by the same whole number of grid steps. Bodies keep their
// simulated state (exact for those near the focus, which land nearer the new
// origin than they were to the old); static colliders are placed again from
// their transforms.
void WorldImpl::ShiftOrigin(const Vec3& newOrigin) {
  const btVector3 delta = origin.MoveTo(newOrigin);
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
    const btTransform t =
        c->body ? c->body->body->getWorldTransform() * c->local
                : origin.LocalPose(c->collider->GetTransform()) * btTransform(c->axisRot, ToBt(c->scaledCenter));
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
  const int n = world->getDispatcher()->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = world->getDispatcher()->getManifoldByIndexInternal(i);
    for (int j = 0; j < m->getNumContacts(); ++j) {
      btManifoldPoint& p = m->getContactPoint(j);
      p.m_positionWorldOnA += delta;
      p.m_positionWorldOnB += delta;
    }
  }
}
}  // namespace Engine::PhysicsDetail

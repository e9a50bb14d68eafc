/*
 * Keeps local poses as the source of truth and derives world poses from them lazily. Setters
 * change the local values and mark the whole subtree dirty; world getters call UpdateWorld, which
 * brings the ancestors up to date first and then caches the result. World setters convert into the
 * parent's space before storing. Reparenting also moves the subtree between scenes, notifies its
 * components and refreshes the active state.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace Engine {

// Descends even into children that are already dirty, because their version must count this change
// too.
void Transform::MarkDirty() {
  dirty_ = true;
  ++version_;
  for (Transform* c : children_) c->MarkDirty();
}

void Transform::UpdateWorld() const {
  if (!dirty_) return;
  // Scale applies first, then rotation, then translation. Under an unrotated parent at x = 10 with
  // scale 2, a local x of 1 lands at world x = 12.
  const Mat4 local =
      glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) * glm::scale(Mat4(1.0f), localScale_);
  if (parent_) {
    localToWorld_ = parent_->LocalToWorldMatrix() * local;
    worldRotation_ = glm::normalize(parent_->Rotation() * localRotation_);
    // A plain per-axis product, so skew from rotated, unevenly scaled parents shows only in the
    // matrix.
    lossyScale_ = parent_->LossyScale() * localScale_;
  } else {
    localToWorld_ = local;
    worldRotation_ = localRotation_;
    lossyScale_ = localScale_;
  }
  worldPosition_ = Vec3(localToWorld_[3]);
  dirty_ = false;
}

void Transform::SetLocalPosition(const Vec3& p) {
  localPosition_ = p;
  MarkDirty();
}
void Transform::SetLocalRotation(const Quat& q) {
  localRotation_ = glm::normalize(q);
  MarkDirty();
}
void Transform::SetLocalScale(const Vec3& s) {
  localScale_ = s;
  MarkDirty();
}

Vec3 Transform::Position() const {
  UpdateWorld();
  return worldPosition_;
}
Quat Transform::Rotation() const {
  UpdateWorld();
  return worldRotation_;
}
Vec3 Transform::LossyScale() const {
  UpdateWorld();
  return lossyScale_;
}
const Mat4& Transform::LocalToWorldMatrix() const {
  UpdateWorld();
  return localToWorld_;
}
Mat4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

void Transform::SetPosition(const Vec3& p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  MarkDirty();
}
void Transform::SetRotation(const Quat& q) {
  // Undoes the parent's rotation, so that parent rotation times local rotation gives q again.
  localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->Rotation()) * q : q);
  MarkDirty();
}
// Sets both parts with a single MarkDirty, so the subtree is walked and its versions bumped once.
void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->Rotation()) * q : q);
  MarkDirty();
}

Vec3 Transform::TransformPoint(const Vec3& p) const { return Vec3(LocalToWorldMatrix() * Vec4(p, 1.0f)); }
Vec3 Transform::InverseTransformPoint(const Vec3& p) const { return Vec3(WorldToLocalMatrix() * Vec4(p, 1.0f)); }

Transform* Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// A transform counts as a child of itself, which also makes SetParent refuse to parent an object
// to itself.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(this)) {
    Log::Error("Cannot parent {} under its own descendant", GetGameObject()->Name());
    return;
  }
  // The world pose has to be read before the link changes, since afterwards it would be computed
  // through the new parent.
  const Vec3 worldPos = Position();
  const Quat worldRot = Rotation();
  const Vec3 worldScale = LossyScale();
  GameObject* go = GetGameObject();
  // A child lives in its parent's scene; a detached object stays in the scene it was in.
  Scene* target = parent ? parent->GetGameObject()->GetScene() : go->GetScene();
  ObjectOps::SetParentRaw(this, parent);
  if (target != go->GetScene()) ObjectOps::MoveSubtreeToScene(go, target);
  if (worldPositionStays) {
    SetPositionAndRotation(worldPos, worldRot);
    const Vec3 ps = parent ? parent->LossyScale() : Vec3(1.0f);
    // World scale 6 under a parent scale of 2 becomes local 3. An axis the parent flattens to 0
    // gets 0 instead of a division by zero.
    SetLocalScale(Vec3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                       ps.z != 0 ? worldScale.z / ps.z : 0));
  }
  {
    ObjectOps::CallbackScope scope;
    std::vector<GameObject*> tree;
    ObjectOps::Preorder(go, tree);
    // Handles are gathered before the first callback runs, so callbacks may change the tree or
    // destroy components; a handle whose object has become null is skipped.
    std::vector<std::shared_ptr<ObjectHandle>> comps;
    for (GameObject* o : tree)
      for (auto& c : o->Components()) comps.push_back(c->Handle());
    for (auto& h : comps)
      if (auto* c = static_cast<Component*>(h->object)) c->OnTransformParentChanged();
  }
  ObjectOps::RefreshActive(go);
}

int Transform::GetSiblingIndex() const {
  if (!parent_) {
    auto roots = GetGameObject()->GetScene()->RootObjects();
    for (size_t i = 0; i < roots.size(); ++i)
      if (roots[i] == GetGameObject()) return static_cast<int>(i);
    return 0;
  }
  auto& v = parent_->children_;
  return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
}

// Does nothing for a root. The index counts positions after this child is taken out: moving A to 1
// in [A, B, C] gives [B, A, C], and 99 puts it last. The pose does not depend on the order, so
// nothing is marked dirty.
void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& v = parent_->children_;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  index = std::clamp(index, 0, static_cast<int>(v.size()));
  v.insert(v.begin() + index, this);
}

// Takes the first child matching each name and does not go back to try a later sibling of the same
// name. An empty path gives this transform itself, and "a/" gives the same result as "a".
Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : t->children_)
      if (c->GetGameObject()->Name() == name) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    t = next;
    if (slash == std::string_view::npos) break;
    path = path.substr(slash + 1);
  }
  return const_cast<Transform*>(t);
}

}  // namespace Engine

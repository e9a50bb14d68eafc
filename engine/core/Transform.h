#pragma once
// Position, rotation and scale of an object in its parent's space, with the
// world pose computed on demand and cached.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Engine {

class Transform final : public Component {
  RW_COMPONENT(Transform)
 public:
  Vec3 LocalPosition() const { return localPosition_; }
  Quat LocalRotation() const { return localRotation_; }
  Vec3 LocalScale() const { return localScale_; }
  Vec3 LocalEulerAngles() const { return Math::EulerAngles(localRotation_); }
  void SetLocalPosition(const Vec3& p);
  void SetLocalRotation(const Quat& q);
  void SetLocalScale(const Vec3& s);
  void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(Math::Euler(e)); }

  Vec3 Position() const;
  Quat Rotation() const;
  Vec3 EulerAngles() const { return Math::EulerAngles(Rotation()); }
  Vec3 LossyScale() const;
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  void SetEulerAngles(const Vec3& e) { SetRotation(Math::Euler(e)); }
  void SetPositionAndRotation(const Vec3& p, const Quat& q);

  Vec3 Forward() const { return Rotation() * Math::kForward; }
  Vec3 Right() const { return Rotation() * Math::kRight; }
  Vec3 Up() const { return Rotation() * Math::kUp; }

  const Mat4& LocalToWorldMatrix() const;
  Mat4 WorldToLocalMatrix() const;
  Vec3 TransformPoint(const Vec3& p) const;
  Vec3 InverseTransformPoint(const Vec3& p) const;
  Vec3 TransformDirection(const Vec3& d) const { return Rotation() * d; }
  Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(Rotation()) * d; }
  void Translate(const Vec3& worldDelta) { SetPosition(Position() + worldDelta); }
  void Rotate(const Vec3& eulerDegrees) { SetLocalRotation(localRotation_ * Math::Euler(eulerDegrees)); }

  Transform* Parent() const { return parent_; }
  Transform* Root();
  // Keeps the world pose by default, like moving an object in an editor.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_[static_cast<size_t>(i)]; }
  const std::vector<Transform*>& Children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  bool IsChildOf(const Transform* ancestor) const;
  // Direct child by name, or a path "a/b/c" of names.
  Transform* Find(std::string_view path) const;

  // Bumped whenever this transform's world pose changes (set here or through a
  // parent); physics uses it to spot teleports.
  uint32_t Version() const { return version_; }

 private:
  friend class GameObject;
  friend struct ObjectOps;
  void MarkDirty();
  void UpdateWorld() const;

  Vec3 localPosition_{0.0f};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1.0f};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  uint32_t version_ = 0;

  mutable bool dirty_ = true;
  mutable Mat4 localToWorld_{1.0f};
  mutable Vec3 worldPosition_{0.0f};
  mutable Quat worldRotation_{1, 0, 0, 0};
  mutable Vec3 lossyScale_{1.0f};
};

}  // namespace Engine

#pragma once
// Base of the shape colliders. A collider belongs to the nearest Rigidbody on
// its object or above it (all colliders of one body form one compound) and is
// static without one. Triggers report overlaps instead of colliding.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/PhysicsTypes.h"

namespace Engine {

namespace PhysicsDetail {
struct ColliderState;
}

// Shape description a collider hands to the physics world, in the collider
// object's local space (before its scale).
struct ColliderShape {
  enum class Kind { Box, Sphere, Capsule, ConvexMesh, TriangleMesh };
  Kind kind = Kind::Box;
  Vec3 center{0.0f};
  Vec3 size{1.0f};      ///< box edge lengths (m)
  float radius = 0.5f;  ///< sphere and capsule (m)
  float height = 2.0f;  ///< capsule, end to end (m)
  int direction = 1;    ///< capsule axis: 0 X, 1 Y, 2 Z
  const std::vector<Vec3>* vertices = nullptr;
  const std::vector<int>* triangles = nullptr;
};

class Collider : public Component {
 public:
  ~Collider() override;

  bool IsTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);

  // The body this collider is part of, or null when static.
  Rigidbody* AttachedRigidbody() const;
  // World-space box around the collider.
  Bounds GetBounds() const;
  int Layer() const;

  virtual ColliderShape Shape() const = 0;

  template <class Owner>
  static void Reflect(FieldList<Owner>& f) {
    f.Add("isTrigger", &Collider::isTrigger_);
  }

  PhysicsDetail::ColliderState* StateInternal() const { return state_; }
  void SetStateInternal(PhysicsDetail::ColliderState* s) { state_ = s; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnTransformParentChanged() override;
  // Derived setters call this so the world rebuilds the shape.
  void ShapeChanged();
  // The collider may belong to another body now (parent changed).
  void ShapeChangedOwnerOnly();

  bool isTrigger_ = false;

 private:
  PhysicsDetail::ColliderState* state_ = nullptr;
};

}  // namespace Engine

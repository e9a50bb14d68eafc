/*
 * Holds a box's centre and edge lengths in the object's local space and passes them unscaled to
 * the physics world through Shape(); each setter ends in ShapeChanged, so a registered collider is
 * rebuilt at the next flush.
 */
#pragma once
#include "engine/physics/Collider.h"

namespace Engine {

class BoxCollider final : public Collider {
  RW_COMPONENT(BoxCollider)
 public:
  Vec3 Center() const { return center_; }
  void SetCenter(const Vec3& c) {
    center_ = c;
    ShapeChanged();
  }
  Vec3 Size() const { return size_; }  ///< edge lengths (m)
  void SetSize(const Vec3& s) {
    size_ = s;
    ShapeChanged();
  }

  ColliderShape Shape() const override {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.center = center_;
    s.size = size_;
    return s;
  }
  static void Reflect(FieldList<BoxCollider>& f) {
    Collider::Reflect(f);
    f.Add("center", &BoxCollider::center_);
    f.Add("size", &BoxCollider::size_);
  }

 private:
  Vec3 center_{0.0f};
  Vec3 size_{1.0f};
};

}  // namespace Engine

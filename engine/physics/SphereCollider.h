/*
 * Describes a ball to the physics code: the setters store centre and radius and then call
 * ShapeChanged, while Shape builds a fresh ColliderShape from the stored values on each call and
 * leaves the object's scale out of it.
 */
#pragma once
#include "engine/physics/Collider.h"

namespace Engine {

class SphereCollider final : public Collider {
  RW_COMPONENT(SphereCollider)
 public:
  Vec3 Center() const { return center_; }
  void SetCenter(const Vec3& c) {
    center_ = c;
    ShapeChanged();
  }
  float Radius() const { return radius_; }  ///< (m), scaled by the largest axis of the object's scale
  void SetRadius(float r) {
    radius_ = r;
    ShapeChanged();
  }

  ColliderShape Shape() const override {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.center = center_;
    s.radius = radius_;
    return s;
  }
  static void Reflect(FieldList<SphereCollider>& f) {
    Collider::Reflect(f);
    f.Add("center", &SphereCollider::center_);
    f.Add("radius", &SphereCollider::radius_);
  }

 private:
  Vec3 center_{0.0f};
  float radius_ = 0.5f;
};

}  // namespace Engine

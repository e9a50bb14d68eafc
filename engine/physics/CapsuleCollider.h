/*
 * Describes a capsule by centre, radius, full height and axis, and passes these unscaled to the
 * physics world through Shape(); each setter ends in ShapeChanged, so a registered collider is
 * rebuilt at the next flush.
 */
#pragma once
#include "engine/physics/Collider.h"

namespace Engine {

class CapsuleCollider final : public Collider {
  RW_COMPONENT(CapsuleCollider)
 public:
  Vec3 Center() const { return center_; }
  void SetCenter(const Vec3& c) {
    center_ = c;
    ShapeChanged();
  }
  float Radius() const { return radius_; }  ///< (m)
  void SetRadius(float r) {
    radius_ = r;
    ShapeChanged();
  }
  float Height() const { return height_; }  ///< end to end, caps included (m)
  void SetHeight(float h) {
    height_ = h;
    ShapeChanged();
  }
  int Direction() const { return direction_; }  ///< axis: 0 X, 1 Y, 2 Z
  // Stored as given: BuildShape clamps the axis to 0..2 when it builds.
  void SetDirection(int d) {
    direction_ = d;
    ShapeChanged();
  }

  ColliderShape Shape() const override {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.center = center_;
    s.radius = radius_;
    s.height = height_;
    s.direction = direction_;
    return s;
  }
  static void Reflect(FieldList<CapsuleCollider>& f) {
    Collider::Reflect(f);
    f.Add("center", &CapsuleCollider::center_);
    f.Add("radius", &CapsuleCollider::radius_);
    f.Add("height", &CapsuleCollider::height_);
    f.Add("direction", &CapsuleCollider::direction_);
  }

 private:
  Vec3 center_{0.0f};
  float radius_ = 0.5f;
  // At scale 1 the defaults leave a straight middle of 2 - 2 * 0.5 = 1 m between the caps.
  float height_ = 2.0f;
  int direction_ = 1;
};

}  // namespace Engine

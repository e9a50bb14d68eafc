/*
 * Separates dragging from motion: OnDrag only shifts a limited target, and Update eases the
 * transform towards it every frame, so a part keeps moving after the pointer lets go until it
 * arrives.
 */
#include "game/interaction/DraggableBase.h"

#include <cmath>
#include <limits>

namespace Rustwind {

using namespace Engine;

void DraggableBase::Awake() {
  if (!_customTarget) _customTarget = FindPointTarget(this);
  InitializeTag();
}

void MoveDraggable::Awake() {
  DraggableBase::Awake();
  _transform = GetTransform();
  _initPos = _target = _transform->Position();
}

void MoveDraggable::OnDrag(Vec2 delta) {
  const float t = Math::Clamp01(Time::DeltaTime());
  _target.y += delta.y * _deltaMultiplier * t;
  // With a start height of 2, _offsetMin.y 0.5 and _offsetMax.y 1, the target stays between 1.5
  // and 3.
  _target = glm::clamp(_target, _initPos - _offsetMin, _initPos + _offsetMax);
}

void MoveDraggable::Update() {
  _transform->SetPosition(Math::SmoothDamp(_transform->Position(), _target, _velocity, _smoothTime,
                                           std::numeric_limits<float>::infinity(), Time::DeltaTime()));
}

void RotateDraggable::Awake() {
  DraggableBase::Awake();
  _transform = GetTransform();
  _initRotation = _transform->LocalRotation();
  _target = Math::Identity();
}

Quat RotateDraggable::ClampRotation(const Quat& q, const Vec3& minAngles, const Vec3& maxAngles) {
  const float c[3] = {q.x, q.y, q.z};
  float limited[3];
  for (int i = 0; i < 3; ++i) {
    // Dividing by w gives the tangent of half the angle. For 90 degrees about x, 0.707 / 0.707 = 1
    // gives 45, doubled to 90; a limit of 30 stores tan(15°), about 0.268, with w taken as 1 until
    // normalised below.
    float angle = glm::degrees(2.0f * std::atan(c[i] / q.w));
    angle = Math::Clamp(angle, minAngles[i], maxAngles[i]);
    limited[i] = std::tan(glm::radians(angle) / 2.0f);
  }
  const float length = std::sqrt(limited[0] * limited[0] + limited[1] * limited[1] + limited[2] * limited[2] + 1.0f);
  if (length < std::numeric_limits<float>::min()) return Math::Identity();
  return Quat(1.0f / length, limited[0] / length, limited[1] / length, limited[2] / length);
}

void RotateDraggable::OnDrag(Vec2 delta) {
  const float a = Math::Clamp(delta.y * _sens, -180.0f, 180.0f);
  const Quat q = ClampRotation(_target * Math::Euler(a, a, a), _minAngles, _maxAngles);
  // A NaN stored here would spread into every later step of the drag, so the previous target is
  // kept.
  if (std::isnan(q.w) || std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z)) return;
  _target = q;
}

void RotateDraggable::Update() {
  const float t = Math::Clamp01(Time::DeltaTime() * _smoothRotateSpeed);
  // The target is an offset from the initial rotation, so identity leads back to the start.
  _transform->SetLocalRotation(glm::slerp(_transform->LocalRotation(), _target * _initRotation, t));
}

}  // namespace Rustwind

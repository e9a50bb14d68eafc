/*
 * Places and stretches a detached arm between this component's transform and a target once per
 * frame. Callers pick the target and show or hide the arm; LateUpdate does the rest while the arm
 * is shown. Whether the arm object is active and whether its meshes are drawn are kept apart, so
 * an arm out of reach still counts as shown.
 */
#include "game/player/Hand.h"

#include "engine/render/MeshRenderer.h"
#include "game/player/FPSController.h"
#include "game/vehicle/CarControllerV2.h"

namespace Rustwind {

using namespace Engine;

void Hand::Awake() {
  Transform* shoulder = GetTransform();
  if (!_hand && shoulder->ChildCount() > 0) _hand = shoulder->GetChild(0);
  // The arm is placed in world space each frame; it keeps where it was authored until then.
  if (Transform* arm = _hand.Get()) arm->SetParent(nullptr, true);
  _controller = GetComponentInParent<FPSController>(true);
}

void Hand::OnEnable() {
  // Only the first enable hides the arm; later ones leave it as its users last set it.
  if (_enabledOnce) return;
  _enabledOnce = true;
  Hide();
}

bool Hand::IsShown() const {
  const Transform* arm = _hand.Get();
  return arm && arm->GetGameObject()->ActiveSelf();
}

void Hand::Show() {
  if (Transform* arm = _hand.Get()) arm->GetGameObject()->SetActive(true);
}

Transform* Hand::SteeringGrip() const {
  FPSController* player = _controller.Get();
  if (!player) player = FPSController::Instance();
  if (!player || !player->IsInCar) return nullptr;
  CarControllerV2* car = player->Car();
  if (!car) return nullptr;
  const SteeringVisualSettings& wheel = car->SVisualSettings();
  // Each hand goes back to its own side of the wheel.
  const bool left = player->HandL() == this;
  return left ? wheel.HandLTarget.Get() : wheel.HandRTarget.Get();
}

void Hand::Hide() {
  if (Transform* grip = SteeringGrip()) {
    SetTarget(grip);
    return;
  }
  if (Transform* arm = _hand.Get()) arm->GetGameObject()->SetActive(false);
}

void Hand::SetTarget(Transform* target) { _targetT = target; }

void Hand::SetTarget(const Vec3& worldPosition) {
  _targetT.Reset();
  _target = worldPosition;
}

void Hand::LateUpdate() {
  if (IsShown()) Stretch();
}

void Hand::SetDrawn(bool drawn) {
  if (_drawn == drawn) return;
  _drawn = drawn;
  if (Transform* arm = _hand.Get())
    for (MeshRenderer* mesh : arm->GetGameObject()->GetComponentsInChildren<MeshRenderer>(true)) mesh->SetEnabled(drawn);
}

void Hand::Stretch() {
  Transform* arm = _hand.Get();
  // The followed position is copied into _target, so if the transform is gone the arm keeps
  // reaching for its last point.
  if (Transform* target = _targetT.Get()) _target = target->Position();
  const Vec3 shoulder = GetTransform()->Position();
  const Vec3 d = _target - shoulder;
  const float length = glm::length(d);
  // The arm model spans one unit along its forward axis, centred on its origin.
  if (length > 1e-5f) {
    // With the shoulder 1 m from the target, the centre sits 0.5 m along and the length scale is
    // 1, so both ends meet.
    arm->SetPositionAndRotation(shoulder + d * 0.5f, Math::LookRotation(d));
  } else {
    arm->SetPosition(shoulder);
  }
  arm->SetLocalScale(Vec3(_scale, _scale, length));
  // Only the meshes are switched, so LateUpdate keeps measuring and draws the arm again once the
  // target is back in reach.
  SetDrawn(length <= _reach);
}

}  // namespace Rustwind

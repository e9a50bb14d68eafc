/*
 * Carries one rigid body in front of the camera. SetHold takes the body, FixedUpdate eases it
 * towards a point offset along the camera's axes and records its speed, and ResetHold turns that
 * speed into a throw and lets go.
 */
#include "game/interaction/HoldingInteraction.h"

#include <algorithm>

#include "game/player/FPSController.h"

namespace Rustwind {

using namespace Engine;

void HoldingInteraction::Awake() {
  _camera = Camera::Main();
  if (!_controller) _controller = FindObjectOfType<FPSController>(true);
}

Transform* HoldingInteraction::CameraTransform() const {
  FPSController* controller = _controller.Get();
  Camera* camera = controller ? controller->Camera() : nullptr;
  // The main camera found in Awake stands in when there is no controller or it has no camera.
  if (!camera) camera = _camera.Get();
  return camera ? camera->GetTransform() : nullptr;
}

void HoldingInteraction::SetHold(Rigidbody* body) {
  _holdBody = body;
  _isHolding = body != nullptr;
  if (body) body->SetDrag(kHoldDrag);
}

void HoldingInteraction::FixedUpdate() {
  Transform* cam = CameraTransform();
  if (!_isHolding) return;
  Rigidbody* body = _holdBody.Get();
  if (!body) {  // destroyed while carried: no throw
    _isHolding = false;
    return;
  }
  if (!cam) return;
  const float dt = Time::FixedDeltaTime();
  const Vec3 offset = _currentHoldSettings.Offset;
  const Vec3 holdPoint = cam->Position() + cam->Right() * offset.x + cam->Up() * offset.y + cam->Forward() * offset.z;
  _lastTargetPosition = _holdTargetPosition;
  const Vec3 p =
      Math::SmoothDamp(body->Position(), holdPoint, _holdVelocity, _currentHoldSettings.SmoothDamp, _maxSpeed, dt);
  _holdTargetPosition = p;
  body->MovePosition(p);
  // Movement per second, kept for the throw: 0.06 units in a 0.02 s step gives 3.
  _holdingDelta = dt > 0 ? (_holdTargetPosition - _lastTargetPosition) / dt : Vec3(0);
  if (_invokeRotate) body->MoveRotation(_rotation);
}

void HoldingInteraction::ResetHold() {
  if (Rigidbody* body = _holdBody.Get()) {
    const float m = glm::length(_holdingDelta);
    // A body carried almost still has no usable direction, so it drops with zero velocity.
    const Vec3 d = m > 0.00001f ? _holdingDelta / m : Vec3(0);
    // With a multiplier of 2 and a limit of 5, a carry speed of 3 would give 6 and is cut to 5.
    body->SetVelocity(d * std::clamp(_dropForceMultiplier * m, 0.0f, _dropMaxForce));
    body->SetDrag(0);
  }
  _isHolding = false;
  _holdBody.Reset();
  // A rotation request belongs to one carry (the item handler renews it every
  // frame a weapon is carried); the next body keeps its own orientation.
  _invokeRotate = false;
}

void HoldingInteraction::SetController(FPSController* controller) { _controller = controller; }

}  // namespace Rustwind

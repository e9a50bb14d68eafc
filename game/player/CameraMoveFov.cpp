/*
 * Turns the speed of the player, or of the car he sits in, into a field of view for one or two
 * cameras. Each frame Update takes the aim from TargetFov, eases _calculatedFov towards it and
 * writes the result to the cameras that are set.
 */
#include "game/player/CameraMoveFov.h"

#include "engine/physics/Rigidbody.h"
#include "game/player/FPSController.h"
#include "game/vehicle/CarControllerV2.h"

namespace Rustwind {

using namespace Engine;

namespace {
// A speed over a limit; a limit of zero or less (a content slip) counts as standing still.
float Share(float speed, float limit) { return limit > 0 ? speed / limit : 0.0f; }
}  // namespace

void CameraMoveFov::Awake() {
  if (!_controller) _controller = GetComponentInParent<FPSController>(true);
  if (!_camera) _camera = GetComponent<Engine::Camera>();
  _calculatedFov = DefaultFov;
}

float CameraMoveFov::SpeedRatio() const {
  const FPSController* player = _controller.Get();
  if (!player) return 0;
  if (const CarControllerV2* car = player->Car()) {
    const Rigidbody* body = car->Body();
    // May exceed 1 above _carMaxSpeed; TargetFov clamps it.
    return body ? Share(glm::length(body->Velocity()), _carMaxSpeed) : 0.0f;
  }
  // Vertical speed counts too: a fall widens the view.
  const Rigidbody* body = player->Body();
  return body ? Math::Clamp01(Share(glm::length(body->Velocity()), player->MaxSpeed())) : 0.0f;
}

float CameraMoveFov::TargetFov() const {
  const FPSController* player = _controller.Get();
  const float base = player && player->Car() ? CarFov : DefaultFov;
  // On foot at half speed this gives 60 + 0.5 * 15 = 67.5 with the default fields; in a car, 97.5.
  return base + Math::Clamp01(SpeedRatio()) * MoveFovOffset;
}

void CameraMoveFov::Update() {
  const float target = TargetFov();
  const float dt = Time::DeltaTime();
  // A 0.02 s frame closes 6% of the gap when widening (_acc 3) and 1% when narrowing (_dec 0.5).
  // The clamp stops a long frame from overshooting the aim.
  if (_calculatedFov < target)
    _calculatedFov += (target - _calculatedFov) * Math::Clamp01(dt * _acc);
  else if (_calculatedFov > target)
    _calculatedFov += (target - _calculatedFov) * Math::Clamp01(dt * _dec);
  if (Engine::Camera* camera = _camera.Get()) camera->SetFieldOfView(_calculatedFov);
  if (Engine::Camera* extra = _additionalCamera.Get()) extra->SetFieldOfView(_calculatedFov);
}

}  // namespace Rustwind

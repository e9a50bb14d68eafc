#include "game/boot/AutoDriver.h"

#include <cmath>

#include "game/input/InputManager.h"
#include "game/input/PlayerInput.h"
#include "game/vehicle/CarControllerV2.h"

namespace Rustwind {

using namespace Engine;

void AutoDriver::Awake() {
  if (!InputManager::Instance()) Log::Warning("[AutoDriver] There is no input manager to drive through");
  TakeWheel();
}

// Sources switch themselves on when the platform reports its devices; the
// driver takes the wheel back from them.
void AutoDriver::Update() { TakeWheel(); }

void AutoDriver::TakeWheel() {
  InputManager* manager = InputManager::Instance();
  if (!manager || manager->InputHandler() == this) return;
  _previous = manager->InputHandler();
  if (auto* component = dynamic_cast<Component*>(_previous)) _previousObject = component;
  manager->SetInputHandler(this);
}

void AutoDriver::OnDestroy() {
  InputManager* manager = InputManager::Instance();
  if (!manager || manager->InputHandler() != this) return;
  if (_previous && _previousObject) manager->SetInputHandler(_previous);
}

InputState AutoDriver::GetInput() {
  InputState state;
  PlayerInput* router = PlayerInput::Instance();
  CarControllerV2* car = router ? router->CurrentCar() : nullptr;
  Rigidbody* body = car ? car->Body() : nullptr;
  if (!body) return state;

  // The road runs along +x, and +z is to the driver's left: steer right (+)
  // on a leftward offset, drift or heading, so the car neither wanders nor
  // weaves; throttle in proportion to the speed error.
  const Transform* t = car->GetTransform();
  const float offset = t->Position().z - LaneZ;   // (m)
  const float lateralSpeed = body->Velocity().z;  // (m/s)
  const Vec3 forward = t->Forward();
  const float headingError = std::atan2(forward.z, forward.x);  // (rad)
  const float steer = 0.15f * offset + 0.25f * lateralSpeed + 1.5f * headingError;
  const float speedError = TargetSpeedKmh - car->GetSpeedKmH();
  state.Move = Vec2(Math::Clamp(steer, -1, 1), Math::Clamp(speedError * 0.2f, -1, 1));
  return state;
}

}  // namespace Rustwind

/*
 * Tracks which functional parts a car holds, its fuel, and its brake and engine flags. Setters
 * ignore writes that change nothing and raise OnChanged after the state is updated, so listeners
 * read the new values. Update burns fuel and stops an engine that can no longer run.
 */
#include "game/vehicle/CarConditionsV2.h"

#include <algorithm>

#include "game/platform/AnalyticsIntegration.h"
#include "game/vehicle/CarControllerV2.h"

namespace Rustwind {

using namespace Engine;

void CarConditionsV2::Reflect(FieldList<CarConditionsV2>& f) {
  f.Add("_conditions", &CarConditionsV2::_conditions);
  f.Add("Fuel", &CarConditionsV2::Fuel);
  f.Add("_isBrake", &CarConditionsV2::_isBrake);
  f.Add("_idleFuelReduce", &CarConditionsV2::_idleFuelReduce);
  f.Add("_moveFuelReduce", &CarConditionsV2::_moveFuelReduce);
  f.Add("_controller", &CarConditionsV2::_controller);
  f.Add("_isStarted", &CarConditionsV2::_isStarted);
  f.Add("_prevWheelCount", &CarConditionsV2::_prevWheelCount);
}

void CarConditionsV2::Awake() {
  if (!_controller) _controller = GetComponent<CarControllerV2>();
}

bool CarConditionsV2::HasCondition(CarCondition condition) const {
  return std::find(_conditions.begin(), _conditions.end(), condition) != _conditions.end();
}

// A slot already filled keeps its first part; a second one is ignored without an event.
void CarConditionsV2::SetCondition(CarCondition condition, Component* part) {
  if (HasCondition(condition)) return;
  _conditions.push_back(condition);
  _parts[condition] = part;
  OnChanged.Invoke(this);
}

void CarConditionsV2::ResetCondition(CarCondition condition, Component*) {
  if (!HasCondition(condition)) return;
  std::erase(_conditions, condition);
  _parts.erase(condition);
  OnChanged.Invoke(this);
}

// A condition loaded from content has no entry in _parts, which is not reflected, so the result
// can be null even when HasCondition is true.
Component* CarConditionsV2::TryGetPart(CarCondition condition) const {
  if (!HasCondition(condition)) return nullptr;
  auto it = _parts.find(condition);
  return it == _parts.end() ? nullptr : it->second.Get();
}

bool CarConditionsV2::CanStart() const { return HasCondition(CarCondition::Engine) && Fuel > kMinRunFuel; }

void CarConditionsV2::SetIsBrake(bool value) {
  if (value == _isBrake) return;
  _isBrake = value;
  OnChanged.Invoke(this);
}

// CanStart is not checked here; an engine started without its part or fuel is stopped by the next
// Update.
void CarConditionsV2::SetIsStarted(bool value) {
  if (value == _isStarted) return;
  _isStarted = value;
  if (value) {
    const CarControllerV2* car = _controller.Get();
    Log::Info("[CarConditionsV2] Engine started {}", car ? car->UniqueId() : std::string("(no car)"));
  }
  OnStartedChanged.Invoke(value);
  OnChanged.Invoke(this);
}

void CarConditionsV2::Update() {
  // The exact opposite of CanStart: at exactly kMinRunFuel the engine neither starts nor keeps
  // running.
  if (_isStarted && (!HasCondition(CarCondition::Engine) || Fuel <= kMinRunFuel)) SetIsStarted(false);
  // Tested again because the line above may just have stopped the engine. A car without a body
  // burns at the idle rate.
  if (_isStarted && Fuel >= kMinRunFuel) {
    float speed = 0;
    if (CarControllerV2* car = _controller.Get())
      if (Rigidbody* body = car->Body()) speed = glm::length(body->Velocity());
    const float rate = speed > kFastSpeed ? _moveFuelReduce : _idleFuelReduce;
    Fuel = Math::Clamp(Fuel - rate * Time::DeltaTime(), 0, kMaxFuel);
  }
}

void CarConditionsV2::UpdateState() {
  CarControllerV2* car = _controller.Get();
  if (!car) return;
  const int32_t n = car->WheelCountPlaced();
  // Only a change of count goes further, so the event is sent on going from 3 to 4 wheels, not on
  // later calls at 4. Removing and refitting a wheel sends it again if both counts were seen here.
  if (n == _prevWheelCount) return;
  _prevWheelCount = n;
  if (n == 4)
    if (AnalyticsIntegration* analytics = AnalyticsIntegration::Instance())
      analytics->SendEvent("all wheels installed");
}

}  // namespace Rustwind

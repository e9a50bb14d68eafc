/*
 * Combines a switch position with the car's conditions to drive four lamps. Awake subscribes to
 * both sources, and their handlers store what changed in the flags before UpdateLight applies
 * those flags to the lamps. OnDestroy takes the subscriptions back.
 */
#include "game/vehicle/CarLightV2.h"

#include "game/platform/AnalyticsIntegration.h"
#include "game/vehicle/CarConditionsV2.h"
#include "game/vehicle/CarPartBase.h"

namespace Rustwind {

using namespace Engine;

void CarLightV2::Awake() {
  if (!_conditions) _conditions = GetComponentInParent<CarConditionsV2>(true);
  if (!_interact) _interact = GetComponent<ClickableBase>();
  // The condition flags are read before the switch block below, because its UpdateLight call
  // already depends on them.
  if (CarConditionsV2* conditions = _conditions.Get()) {
    conditions->OnChanged.Add(this, &CarLightV2::OnConditionsChanged);
    _subscribedConditions = conditions;
    // Content may hold headlight conditions from the start.
    _canLeftLight = conditions->HasCondition(LeftCondition);
    _canRightLight = conditions->HasCondition(RightCondition);
  }
  if (ClickableBase* lightSwitch = _interact.Get()) {
    lightSwitch->OnInteract.Add(this, &CarLightV2::OnSwitch);
    _subscribedSwitch = lightSwitch;
    UpdateLight(false);
  }
}

void CarLightV2::OnDestroy() {
  // The conditions and the switch may outlive this component by a frame when only it is destroyed.
  if (_subscribedConditions && _conditions.Get() == _subscribedConditions)
    _subscribedConditions->OnChanged.Remove(this, &CarLightV2::OnConditionsChanged);
  // The raw pointer is dereferenced only while the Ref still yields that same object, so a switch
  // already gone is not touched.
  if (_subscribedSwitch && _interact.Get() == _subscribedSwitch)
    _subscribedSwitch->OnInteract.Remove(this, &CarLightV2::OnSwitch);
  _subscribedConditions = nullptr;
  _subscribedSwitch = nullptr;
}

void CarLightV2::OnSwitch(bool value) {
  _lightState = value;
  UpdateLight(true);
}

void CarLightV2::OnConditionsChanged(CarConditionsV2* conditions) {
  _canLeftLight = conditions && conditions->HasCondition(LeftCondition);
  _canRightLight = conditions && conditions->HasCondition(RightCondition);
  // Passes false because the switch itself has not moved, so fitting or removing a part sends no
  // event.
  UpdateLight(false);
}

void CarLightV2::UpdateLight(bool sendEvent) {
  CarConditionsV2* conditions = _conditions.Get();
  auto partFor = [conditions](CarCondition condition) {
    return conditions ? dynamic_cast<CarPartBase*>(conditions->TryGetPart(condition)) : nullptr;
  };
  // The parts are looked up before SetState, which recolours the glass of whatever PartRef holds
  // at that moment. With the switch on and only the left condition present, the left headlight and
  // both tail lights are lit and the right headlight stays dark.
  _left.PartRef = partFor(LeftCondition);
  _right.PartRef = partFor(RightCondition);
  _left.SetState(_lightState && _canLeftLight);
  _right.SetState(_lightState && _canRightLight);
  _backLeft.SetState(_lightState);
  _backRight.SetState(_lightState);
  if (sendEvent)
    if (AnalyticsIntegration* analytics = AnalyticsIntegration::Instance())
      analytics->SendEvent(_lightState ? "lights on" : "lights off");
}

}  // namespace Rustwind

/*
 * Passes a click on to the conditions of the target car, then reports the result to listeners and
 * analytics; without a car or its conditions a click does nothing.
 */
#include "game/vehicle/CarStartInteraction.h"

#include "game/platform/AnalyticsIntegration.h"
#include "game/vehicle/CarControllerV2.h"

namespace Rustwind {

void CarStartInteraction::Reflect(Engine::FieldList<CarStartInteraction>& f) {
  ReflectBase(f);
  f.Add("_target", &CarStartInteraction::_target);
}

void CarStartInteraction::Awake() {
  ClickableBase::Awake();
  // A target set in the data is kept; otherwise the car above this object is used.
  if (!_target) _target = GetComponentInParent<CarControllerV2>(true);
}

CarControllerV2* CarStartInteraction::Target() const { return _target.Get(); }
void CarStartInteraction::SetTarget(CarControllerV2* target) { _target = target; }

void CarStartInteraction::OnClick() {
  CarControllerV2* car = _target.Get();
  CarConditionsV2* conditions = car ? car->Conditions() : nullptr;
  if (!conditions) return;
  // Read before the switch, because both events below depend on the state the click found.
  const bool was = conditions->IsStarted();
  if (conditions->CanStart()) conditions->SetIsStarted(!was);
  InvokeEvent(was);
  // Also goes out when the engine could not start, with false, so listeners learn of the failed
  // try.
  if (!was) OnStart.Invoke(conditions->IsStarted());
  if (conditions->IsStarted())
    if (AnalyticsIntegration* analytics = AnalyticsIntegration::Instance()) analytics->SendEvent("car started");
}

}  // namespace Rustwind

/*
 * Flips the brake flag held in the target car's conditions. Click wraps OnClick and adds the
 * event; without a car or conditions neither does anything.
 */
#include "game/vehicle/CarBrakeInteraction.h"

#include "game/vehicle/CarControllerV2.h"

namespace Rustwind {

void CarBrakeInteraction::Reflect(Engine::FieldList<CarBrakeInteraction>& f) {
  ReflectBase(f);
  f.Add("_target", &CarBrakeInteraction::_target);
}

void CarBrakeInteraction::Awake() {
  ClickableBase::Awake();
  // A target already set is kept; the parent search only fills an empty one.
  if (!_target) _target = GetComponentInParent<CarControllerV2>(true);
}

CarControllerV2* CarBrakeInteraction::Target() const { return _target.Get(); }
void CarBrakeInteraction::SetTarget(CarControllerV2* target) { _target = target; }

void CarBrakeInteraction::OnClick() {
  CarControllerV2* car = _target.Get();
  if (CarConditionsV2* conditions = car ? car->Conditions() : nullptr)
    conditions->SetIsBrake(!conditions->IsBrake());  // raises OnChanged
}

void CarBrakeInteraction::Click() {
  CarControllerV2* car = _target.Get();
  CarConditionsV2* conditions = car ? car->Conditions() : nullptr;
  if (!conditions) return;
  OnClick();
  // Read after OnClick, so the event carries the new state.
  InvokeEvent(conditions->IsBrake());
}

}  // namespace Rustwind

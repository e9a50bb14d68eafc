#include "game/items/FuelContainer.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "game/interaction/InteractionHandlers.h"
#include "game/platform/AnalyticsIntegration.h"
#include "game/vehicle/CarConditionsV2.h"
#include "game/vehicle/CarControllerV2.h"

namespace Rustwind {

using namespace Engine;

CarControllerV2* FuelContainer::Target() const { return _target.Get(); }

void FuelContainer::ShowInfo(bool show) {
  if (GameObject* info = _infoObject.Get()) info->SetActive(show);
}

void FuelContainer::OnTriggerEnter(Collider* other) {
  if (!other || !other->CompareTag(kInletTag)) return;
  CarControllerV2* car = other->GetComponentInParent<CarControllerV2>(true);
  if (!car) {
    Log::Error("[FuelContainer] inlet {} belongs to no car", other->GetGameObject()->Name());
    return;
  }
  _target = car;
  Log::Info("FuelContainer: " + car->GetGameObject()->Name());
  ShowInfo(true);
  if (AudioSource* source = _source.Get(); source && Fuel > kEmptyBelow) source->Play();
}

void FuelContainer::OnTriggerExit(Collider* other) {
  if (!other || !other->CompareTag(kInletTag)) return;
  _target.Reset();
  ShowInfo(false);
}

void FuelContainer::Update() {
  CarControllerV2* car = _target.Get();
  CarConditionsV2* tank = car ? car->Conditions() : nullptr;
  if (!tank) return;
  // The flow follows what is left, so the canister empties exponentially; it
  // never pours more than it holds, nor more than the tank has room for, so
  // no fuel is lost to a full tank.
  const float room = std::max(0.0f, CarConditionsV2::kMaxFuel - tank->Fuel);
  const float amount = std::clamp(Fuel * Time::DeltaTime(), 0.0f, std::min(Fuel, room));
  tank->Fuel += amount;
  Fuel -= amount;
  if (UI::ITextLabel* label = _infoText.Get())
    label->SetText(
        fmt::format("{} {:.1f}/60<br>{}: {:.1f}", TranslateWord("fuel"), tank->Fuel, TranslateWord("fuelFrom"), Fuel));
  if (Fuel < kEmptyBelow && !_empty) {
    _empty = true;
    if (AnalyticsIntegration* analytics = AnalyticsIntegration::Instance()) analytics->SendEvent(kEmptyEvent);
  }
}

}  // namespace Rustwind

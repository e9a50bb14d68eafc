/*
 * Keeps the list of a car's installed parts and tells listeners after each change, so a listener
 * that reads Parts already sees the result.
 */
#include "game/vehicle/CarPartsState.h"

#include <algorithm>

#include "game/vehicle/CarPartBase.h"

namespace Rustwind {

using namespace Engine;

void CarPartsState::Reflect(FieldList<CarPartsState>& f) { f.Add("_carParts", &CarPartsState::_carParts); }

void CarPartsState::AddPart(CarPartBase* part) {
  _carParts.emplace_back(part);
  OnAdded.Invoke(part);
}

void CarPartsState::RemovePart(CarPartBase* part) {
  // Removes every entry for the part; OnRemoved goes out even if there was none.
  std::erase_if(_carParts, [part](const Ref<CarPartBase>& p) { return p.Get() == part; });
  OnRemoved.Invoke(part);
}

void CarPartsState::Start() {
  // A copy is walked because a listener may add or remove parts, which would upset a loop over the
  // list itself.
  const std::vector<Ref<CarPartBase>> early = _carParts;
  for (const Ref<CarPartBase>& part : early)
    if (CarPartBase* p = part.Get()) OnAdded.Invoke(p);
}

}  // namespace Rustwind

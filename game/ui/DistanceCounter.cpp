#include "game/ui/DistanceCounter.h"

#include <cmath>

#include <fmt/format.h>

#include "game/localization/LocalizationManager.h"

namespace Rustwind {

std::string DistanceCounter::TripText(float distance) {
  LocalizationManager* words = LocalizationManager::Instance();
  const std::string trip = words ? words->Translate("trip") : std::string();
  const std::string m = words ? words->Translate("m") : std::string();
  const double whole = std::isfinite(distance) ? std::trunc(static_cast<double>(distance)) : 0.0;
  return fmt::format("{0}: {1:.0f}{2}", trip, whole, m);
}

void DistanceCounter::Update() {
  Engine::Transform* a = _t1.Get();
  Engine::Transform* b = _t2.Get();
  if (a && b) _distance = glm::distance(a->Position(), b->Position());
  if (auto* text = _text.Get()) text->SetText(TripText(_distance));
  if (auto* counter = _counter.Get()) counter->UpdateValue(_distance);
}

}  // namespace Rustwind

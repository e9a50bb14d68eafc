#include "game/tutorial/EngineStartTutorial.h"

#include "game/vehicle/CarConditionsV2.h"
#include "game/vehicle/CarControllerV2.h"

void EngineStartTutorial::Start() {
  _outline = GetGameObject()->GetComponent<Engine::Outline>();
  if (!_target)
    Engine::Log::Warning("[EngineStartTutorial] No car on {}: the ignition never glows", GetGameObject()->Name());
}

void EngineStartTutorial::Update() {
  Engine::Outline* outline = _outline.Get();
  if (!outline) return;
  const Rustwind::CarConditionsV2* car = _target ? _target->Conditions() : nullptr;
  const bool glow = car && ShouldGlow(car->HasCondition(Rustwind::CarCondition::Engine), car->Fuel, car->IsStarted());
  if (outline->Enabled() != glow) outline->SetEnabled(glow);
}

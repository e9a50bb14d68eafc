#include "game/tutorial/TutorialBase.h"

#include <fmt/format.h>

#include <algorithm>

#include "game/tutorial/TutorialTrigger.h"
#include "game/vehicle/CarConditionsV2.h"
#include "game/vehicle/CarControllerV2.h"
#include "game/vehicle/CarPartBase.h"
#include "game/vehicle/CarPartsState.h"

namespace Rustwind::Tutorial {

using namespace Engine;

namespace {

// One decimal with a decimal comma, as the checklist shows fuel: 4.5 is "4,5".
std::string FuelText(float value) {
  std::string s = fmt::format("{:.1f}", value);
  std::replace(s.begin(), s.end(), '.', ',');
  return s;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The car's state sheet; it sits beside the controller, which may not have
// taken it yet when the tutorial is enabled first.
CarConditionsV2* ConditionsOf(CarControllerV2* car) {
  if (!car) return nullptr;
  return car->Conditions() ? car->Conditions() : car->GetComponent<CarConditionsV2>();
}

}  // namespace

bool TutorialBase::IsCompleted() { return Settings::GetInt(TutorialKey, 0) == 1; }

std::string TutorialBase::TutorialText(int wheels, int doors, int engine, float fuel) {
  return fmt::format(
      "<color=green>Build the car</color>\n"
      "Place wheels {0}/{1}\n"
      "Place Doors  {2}/{3}\n"
      "Place Engine{4}/{5}\n"
      "Fill Fuel {6}/{7}",
      wheels, wheelsTarget, doors, doorsTarget, engine, engineTarget, FuelText(fuel), FuelText(fuelTarget));
}

void TutorialBase::Awake() {
  if (IsCompleted()) {
    GetGameObject()->SetActive(false);
    return;
  }
  if (!partsState) partsState = FindObjectOfType<CarPartsState>();
  if (!carController) carController = FindObjectOfType<CarControllerV2>();
  if (!tutorialTrigger) tutorialTrigger = FindObjectOfType<TutorialTrigger>();
  if (!partsState) Log::Warning("[TutorialBase] No car parts to follow: the counts stay at 0");
  if (!tutorialTrigger) Log::Warning("[TutorialBase] No tutorial area: walking away does not end the tutorial");
}

void TutorialBase::OnEnable() {
  if (IsCompleted()) {
    GetGameObject()->SetActive(false);
    return;
  }
  if (CarPartsState* parts = partsState.Get()) {
    parts->OnAdded.Add(this, &TutorialBase::HandlePartAdded);
    parts->OnRemoved.Add(this, &TutorialBase::HandlePartRemoved);
    _subscribedParts = parts;
  }
  if (CarConditionsV2* conditions = ConditionsOf(carController.Get())) {
    conditions->OnChanged.Add(this, &TutorialBase::HandleCarStarted);
    _subscribedConditions = conditions;
  }
  // The area handler outlives a disable; added once, so a re-enable does not double it.
  if (TutorialTrigger* trigger = tutorialTrigger.Get(); trigger && trigger != _subscribedTrigger.Get()) {
    trigger->OnPlayerExit.Add(this, &TutorialBase::HandlePlayerExit);
    _subscribedTrigger = trigger;
  }
  OnStepChanged.Invoke(_currentStep);
  UpdateTutorialText();
}

void TutorialBase::OnDisable() {
  if (CarPartsState* parts = _subscribedParts.Get()) {
    parts->OnAdded.Remove(this, &TutorialBase::HandlePartAdded);
    parts->OnRemoved.Remove(this, &TutorialBase::HandlePartRemoved);
  }
  _subscribedParts = nullptr;
  if (CarConditionsV2* conditions = _subscribedConditions.Get())
    conditions->OnChanged.Remove(this, &TutorialBase::HandleCarStarted);
  _subscribedConditions = nullptr;
}

void TutorialBase::OnDestroy() {
  // The area may outlive the tutorial: it must not call a destroyed one.
  if (TutorialTrigger* trigger = _subscribedTrigger.Get())
    trigger->OnPlayerExit.Remove(this, &TutorialBase::HandlePlayerExit);
  _subscribedTrigger = nullptr;
}

void TutorialBase::Update() { UpdateTutorialText(); }

void TutorialBase::Count(CarPartBase* part, int delta) {
  if (!part) return;
  const std::string id = Lower(part->ID);
  auto step = [delta](int& count, int target) { count = std::clamp(count + delta, 0, target); };
  if (id.find("wheel") != std::string::npos) step(wheelsCount, wheelsTarget);
  if (id.find("door") != std::string::npos) step(doorsCount, doorsTarget);
  if (id.find("engine") != std::string::npos) step(engineCount, engineTarget);
}

void TutorialBase::HandlePartAdded(CarPartBase* part) {
  const bool counted =
      std::any_of(_counted.begin(), _counted.end(), [part](const Ref<CarPartBase>& p) { return p.Get() == part; });
  if (part && !counted) {
    _counted.emplace_back(part);
    Count(part, +1);
  }
  UpdateTutorialText();
}

void TutorialBase::HandlePartRemoved(CarPartBase* part) {
  std::erase_if(_counted, [part](const Ref<CarPartBase>& p) { return !p || p.Get() == part; });
  Count(part, -1);
  UpdateTutorialText();
}

void TutorialBase::HandleCarStarted(CarConditionsV2* conditions) {
  if (conditions && conditions->IsStarted()) CompleteTutorial();
}

void TutorialBase::UpdateTutorialText() {
  float fuel = 0;
  if (const CarConditionsV2* conditions = ConditionsOf(carController.Get()))
    fuel = std::min(conditions->Fuel, fuelTarget);

  // The label is rebuilt only when what it shows changed (it is asked every frame).
  const Shown shown{wheelsCount, doorsCount, engineCount, fuel};
  if (UI::Text* label = tutorialText.Get(); label && (shown != _shown || label != _shownOn.Get())) {
    label->SetText(TutorialText(wheelsCount, doorsCount, engineCount, fuel));
    _shown = shown;
    _shownOn = label;
  }

  TutorialStep step = TutorialStep::Completed;
  if (wheelsCount < wheelsTarget) step = TutorialStep::Wheels;
  else if (doorsCount < doorsTarget) step = TutorialStep::Doors;
  else if (engineCount < engineTarget) step = TutorialStep::Engine;
  else if (fuel < fuelTarget) step = TutorialStep::Fuel;

  if (step != TutorialStep::Completed) {
    if (step != _currentStep) {
      _currentStep = step;
      OnStepChanged.Invoke(step);
    }
    return;
  }
  if (_currentStep != TutorialStep::Completed) {
    _currentStep = TutorialStep::Completed;
    OnTutorialCompleted.Invoke();
  }
  CompleteTutorial();
}

void TutorialBase::CompleteTutorial() {
  if (!IsCompleted()) Log::Info("[TutorialBase] Tutorial completed");
  Settings::SetInt(TutorialKey, 1);  // written through to disk at once
  GetGameObject()->SetActive(false);
  OnTutorialCompleted.Invoke();
}

}  // namespace Rustwind::Tutorial

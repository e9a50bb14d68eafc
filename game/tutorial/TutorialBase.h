#pragma once
// The build-the-car tutorial: a checklist on screen (four wheels, four doors,
// the engine, 13.2 units of fuel) that follows the tutorial car's installed
// parts and tank, announces the current step so the step's parts and slots can
// glow, and ends for good when the car is complete and fuelled, when its
// engine starts, or when the player walks out of the tutorial area. The end is
// remembered in a stored setting, so later games never show it again.

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Text.h"
#include "game/tutorial/TutorialStep.h"
#include "game/tutorial/TutorialTrigger.h"
#include "game/vehicle/CarControllerV2.h"
#include "game/vehicle/CarPartsState.h"

namespace Rustwind::Tutorial {

class TutorialBase : public Engine::Component {
  RW_COMPONENT(TutorialBase)
 public:
  static constexpr const char* TutorialKey = "TutorialCompleted";  ///< stored setting; 1 once ended
  static constexpr int wheelsTarget = 4;
  static constexpr int doorsTarget = 4;
  static constexpr int engineTarget = 1;
  static constexpr float fuelTarget = 13.2f;

  Engine::Event<TutorialStep> OnStepChanged;
  Engine::Event<> OnTutorialCompleted;

  TutorialStep CurrentStep() const { return _currentStep; }
  int WheelsCount() const { return wheelsCount; }
  int DoorsCount() const { return doorsCount; }
  int EngineCount() const { return engineCount; }

  // Whether a tutorial was already finished in this installation.
  static bool IsCompleted();
  // The checklist for these counts and this much fuel.
  static std::string TutorialText(int wheels, int doors, int engine, float fuel);

  void SetTutorialText(Engine::UI::Text* label) { tutorialText = label; }

  // Ends the tutorial for good: stored setting, object off, listeners told.
  void CompleteTutorial();
  void UpdateTutorialText();

  static void Reflect(Engine::FieldList<TutorialBase>& f) {
    f.Add("tutorialText", &TutorialBase::tutorialText);
    f.Add("partsState", &TutorialBase::partsState);
    f.Add("carController", &TutorialBase::carController);
    f.Add("tutorialTrigger", &TutorialBase::tutorialTrigger);
  }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void HandlePartAdded(CarPartBase* part);
  void HandlePartRemoved(CarPartBase* part);
  void HandleCarStarted(CarConditionsV2* conditions);
  void HandlePlayerExit() { CompleteTutorial(); }
  void Count(CarPartBase* part, int delta);

  Engine::Ref<Engine::UI::Text> tutorialText;  ///< may be empty
  Engine::Ref<CarPartsState> partsState;
  Engine::Ref<CarControllerV2> carController;  ///< may be empty: no fuel is counted then
  Engine::Ref<TutorialTrigger> tutorialTrigger;
  Engine::Ref<CarConditionsV2> _subscribedConditions;  // where HandleCarStarted was added
  Engine::Ref<CarPartsState> _subscribedParts;
  Engine::Ref<TutorialTrigger> _subscribedTrigger;
  // Parts counted as installed: the parts list announces its early parts
  // again when it starts, and a restore installs before that.
  std::vector<Engine::Ref<CarPartBase>> _counted;
  struct Shown {
    int wheels = -1, doors = -1, engine = -1;
    float fuel = -1;
    bool operator==(const Shown&) const = default;
  };
  Shown _shown;                            // what the label shows
  Engine::Ref<Engine::UI::Text> _shownOn;  // the label it was shown on
  int wheelsCount = 0;
  int doorsCount = 0;
  int engineCount = 0;
  TutorialStep _currentStep = TutorialStep::Wheels;
};

}  // namespace Rustwind::Tutorial

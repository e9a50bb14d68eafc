#pragma once
// Glows while the tutorial is at this object's step: a part or slot of the
// step gets an outline, a hint model (an object that exists only for the
// tutorial) is shown with an outline and hidden at every other step.

#include "engine/core/Engine.h"
#include "engine/render/Outline.h"
#include "game/tutorial/TutorialStep.h"

namespace Rustwind::Tutorial {
class TutorialBase;
}

class OutlineTutorial : public Engine::Component {
  RW_COMPONENT(OutlineTutorial)
 public:
  bool IsCurrentStep = false;
  bool RealObject = false;  ///< a real part or slot rather than a hint model
  Rustwind::Tutorial::TutorialStep MyStep = Rustwind::Tutorial::TutorialStep::Wheels;
  bool shouldAddOutline = true;

  Engine::Outline* CurrentOutline() const { return _outline.Get(); }

  void HandleStepChanged(Rustwind::Tutorial::TutorialStep step);
  void HandleTutorialCompleted();

  static void Reflect(Engine::FieldList<OutlineTutorial>& f) {
    f.Add("RealObject", &OutlineTutorial::RealObject);
    f.Add("MyStep", &OutlineTutorial::MyStep);
    f.Add("shouldAddOutline", &OutlineTutorial::shouldAddOutline);
  }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ShowRenderers(bool shown);
  void DropOutline();

  Engine::Ref<Rustwind::Tutorial::TutorialBase> _tutorial;
  Engine::Ref<Engine::Outline> _outline;
};

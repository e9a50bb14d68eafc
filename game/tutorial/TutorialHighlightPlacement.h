#pragma once
// A slot marker of the tutorial: while its step is current it glows until a
// part sits in the slot, and glows again when the part is taken off.

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsTypes.h"
#include "game/tutorial/OutlineTutorial.h"

class TutorialHighlightPlacement : public Engine::Component, public Engine::IContactListener {
  RW_COMPONENT(TutorialHighlightPlacement)
 public:
  void OnTriggerStay(Engine::Collider* other) override;
  // An installed part joins the car's body and stops touching the marker:
  // its last report is this one.
  void OnTriggerExit(Engine::Collider* other) override;

  static void Reflect(Engine::FieldList<TutorialHighlightPlacement>& f) {
    f.Add("outlineTutorial", &TutorialHighlightPlacement::outlineTutorial);
  }

 protected:
  void Start() override;

 private:
  void Show(Engine::Collider* other, bool onlyWhenPlaced);

  Engine::Ref<OutlineTutorial> outlineTutorial;
};

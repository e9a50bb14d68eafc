#pragma once
// The tutorial area: the player walking out of this trigger ends the tutorial.
// A player collider that leaves the physics world (seated, the scene closing)
// has not walked out.

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsTypes.h"

class TutorialTrigger : public Engine::Component, public Engine::IContactListener {
  RW_COMPONENT(TutorialTrigger)
 public:
  Engine::Event<> OnPlayerExit;

  void OnTriggerExit(Engine::Collider* other) override;

  static void Reflect(Engine::FieldList<TutorialTrigger>&) {}
};

#pragma once
// The ignition: a click starts a stopped engine that can start, or stops a running one.

#include "engine/core/Engine.h"

namespace Rustwind {

class CarControllerV2;

class CarStartInteraction : public Engine::Component {
  RW_COMPONENT(CarStartInteraction)
 public:
  // The engine state before each click.
  Engine::Event<bool> OnInteract;
  // After a click on a stopped engine: whether it now runs.
  Engine::Event<bool> OnStart;

  void Click() { OnClick(); }
  void OnClick();

  CarControllerV2* Target() const;
  void SetTarget(CarControllerV2* target);

  static void Reflect(Engine::FieldList<CarStartInteraction>& f);

 protected:
  void Awake() override;

 private:
  Engine::Ref<CarControllerV2> _target;
};

}  // namespace Rustwind

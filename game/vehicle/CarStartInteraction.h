#pragma once
// The ignition: a click starts a stopped engine that can start, or stops a running one.

#include "engine/core/Engine.h"
#include "game/interaction/ClickableBase.h"

namespace Rustwind {

class CarControllerV2;

class CarStartInteraction : public ClickableBase {
  RW_COMPONENT(CarStartInteraction)
 public:
  // After a click on a stopped engine: whether it now runs.
  Engine::Event<bool> OnStart;

  // OnClick reports the engine state before the click through OnInteract itself.
  void Click() override { OnClick(); }
  void OnClick() override;

  CarControllerV2* Target() const;
  void SetTarget(CarControllerV2* target);

  static void Reflect(Engine::FieldList<CarStartInteraction>& f);

 protected:
  void Awake() override;

 private:
  Engine::Ref<CarControllerV2> _target;
};

}  // namespace Rustwind

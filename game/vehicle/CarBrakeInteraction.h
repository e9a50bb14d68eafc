#pragma once
// The parking-brake lever: a click flips the car's parking brake.

#include "engine/core/Engine.h"
#include "game/interaction/ClickableBase.h"

namespace Rustwind {

class CarControllerV2;

class CarBrakeInteraction : public ClickableBase {
  RW_COMPONENT(CarBrakeInteraction)
 public:
  // Flips the brake, then reports the new parking-brake state through OnInteract.
  void Click() override;
  void OnClick() override;

  CarControllerV2* Target() const;
  void SetTarget(CarControllerV2* target);

  static void Reflect(Engine::FieldList<CarBrakeInteraction>& f);

 protected:
  void Awake() override;

 private:
  Engine::Ref<CarControllerV2> _target;
};

}  // namespace Rustwind

#pragma once
// The parking-brake lever: a click flips the car's parking brake.

#include "engine/core/Engine.h"

namespace Rustwind {

class CarControllerV2;

class CarBrakeInteraction : public Engine::Component {
  RW_COMPONENT(CarBrakeInteraction)
 public:
  // The new parking-brake state after each click.
  Engine::Event<bool> OnInteract;

  void Click();
  void OnClick();

  CarControllerV2* Target() const;
  void SetTarget(CarControllerV2* target);

  static void Reflect(Engine::FieldList<CarBrakeInteraction>& f);

 protected:
  void Awake() override;

 private:
  Engine::Ref<CarControllerV2> _target;
};

}  // namespace Rustwind

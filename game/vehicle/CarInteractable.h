#pragma once
// The clickable seat of a car: a click seats the player here.

#include "engine/core/Engine.h"
#include "game/interaction/ClickableBase.h"
#include "game/vehicle/SeatInfoStruct.h"

namespace Rustwind {

class CarControllerV2;

class CarInteractable : public ClickableBase {
  RW_COMPONENT(CarInteractable)
 public:
  const SeatInfoStruct& Info() const { return _targetSeat; }
  SeatInfoStruct& MutableInfo() { return _targetSeat; }
  CarControllerV2* Car() const;

  // The click on the seat: asks the input router to seat the player here.
  void OnClick() override;

  static void Reflect(Engine::FieldList<CarInteractable>& f);

 protected:
  void Awake() override;

 private:
  SeatInfoStruct _targetSeat;
  Engine::Ref<CarControllerV2> _controller;
};

}  // namespace Rustwind

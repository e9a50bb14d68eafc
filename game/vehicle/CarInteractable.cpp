/*
 * Links a clickable seat to the car above it in the hierarchy and, on a click, hands itself to the
 * player input.
 */
#include "game/vehicle/CarInteractable.h"

#include "game/input/PlayerInput.h"
#include "game/vehicle/CarControllerV2.h"

namespace Rustwind {

void CarInteractable::Reflect(Engine::FieldList<CarInteractable>& f) {
  ReflectBase(f);
  f.Add("_targetSeat", &CarInteractable::_targetSeat);
  f.Add("_controller", &CarInteractable::_controller);
}

void CarInteractable::Awake() {
  ClickableBase::Awake();
  // The lookup overwrites whatever controller the reflected field held before.
  _controller = GetComponentInParent<CarControllerV2>(true);
}

CarControllerV2* CarInteractable::Car() const { return _controller.Get(); }

void CarInteractable::OnClick() {
  if (PlayerInput* input = PlayerInput::Instance()) input->SetSeat(this);
}

}  // namespace Rustwind

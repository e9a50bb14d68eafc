/*
 * Turns pointer calls into press, release and click events; one pointer at a time owns the hold,
 * while clicks ignore that ownership.
 */
#include "engine/ui/HoldButton.h"

namespace Engine::UI {

void HoldButton::OnPointerDown(const PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (!IsActiveAndEnabled() || !IsInteractable() || held_) return;  // a second finger on it adds nothing
  held_ = true;
  heldPointer_ = e.pointerId;
  OnPressDown.Invoke();
}

void HoldButton::OnPointerUp(const PointerEventData& e) {
  Selectable::OnPointerUp(e);
  if (!held_ || e.pointerId != heldPointer_) return;
  // Cleared before the event, so a listener that disables the button here causes no second release
  // through OnDisable.
  held_ = false;
  OnPressUp.Invoke();
}

void HoldButton::OnPointerClick(const PointerEventData&) {
  if (IsActiveAndEnabled() && IsInteractable()) OnClicked.Invoke();
}

void HoldButton::OnDisable() {
  Selectable::OnDisable();
  if (!held_) return;
  // The owning pointer's later up then finds held_ false and reports nothing more.
  held_ = false;
  OnPressUp.Invoke();
}

}  // namespace Engine::UI

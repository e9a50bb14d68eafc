#pragma once
// A button that reports the raw pointer events: pressed on it, released, and
// a completed click. Controls that act while held (gas, fire) read the press
// and release; taps read the click. A held button that is hidden or disabled
// reports its release, so nothing stays held behind a control that went away.

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace Engine::UI {

class HoldButton : public Selectable, public IPointerClickHandler {
  RW_COMPONENT(HoldButton)
 public:
  Event<> OnClicked;
  Event<> OnPressDown;
  Event<> OnPressUp;

  static void Reflect(FieldList<HoldButton>& f) { Selectable::Reflect(f); }

  bool IsHeld() const { return held_; }

  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnPointerClick(const PointerEventData& e) override;

 protected:
  void OnDisable() override;

 private:
  bool held_ = false;
  int heldPointer_ = 0;
};

}  // namespace Engine::UI

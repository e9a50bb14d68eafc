#pragma once
// Controls the pointer operates (buttons, sliders): an interactable flag and
// a colour tint of their target graphic per state.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace Engine::UI {

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
 public:
  enum class State { Normal, Highlighted, Pressed, Disabled };

  bool interactable = true;
  Ref<Graphic> targetGraphic;  // defaults to the graphic on the same object
  Color normalColor{1.0f};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  template <class T>
  static void Reflect(FieldList<T>& f) {
    f.Add("interactable", &Selectable::interactable);
    f.Add("targetGraphic", &Selectable::targetGraphic);
    f.Add("normalColor", &Selectable::normalColor);
    f.Add("highlightedColor", &Selectable::highlightedColor);
    f.Add("pressedColor", &Selectable::pressedColor);
    f.Add("disabledColor", &Selectable::disabledColor);
  }

  bool Interactable() const { return interactable; }
  void SetInteractable(bool value) { interactable = value; }
  // Interactable itself and not blocked by a canvas group above it.
  bool IsInteractable() const;
  State CurrentState() const;

  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnPointerEnter(const PointerEventData& e) override;
  void OnPointerExit(const PointerEventData& e) override;

 protected:
  void Awake() override;
  void OnDisable() override;
  void LateUpdate() override;  // applies the state tint
  bool pressed_ = false;
  bool hovered_ = false;
  int pressPointer_ = 0;
};

class Button : public Selectable, public IPointerClickHandler {
  RW_COMPONENT(Button)
 public:
  Event<> onClick;

  static void Reflect(FieldList<Button>& f) { Selectable::Reflect(f); }
  void OnPointerClick(const PointerEventData& e) override;
};

// A value between minValue and maxValue, dragged with the pointer along the
// slider's rectangle. The fill rectangle's anchors and the handle's anchors
// follow the value.
class Slider : public Selectable, public IDragHandler {
  RW_COMPONENT(Slider)
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  Direction direction = Direction::LeftToRight;
  Event<float> onValueChanged;

  static void Reflect(FieldList<Slider>& f) {
    Selectable::Reflect(f);
    f.Add("fillRect", &Slider::fillRect);
    f.Add("handleRect", &Slider::handleRect);
    f.Add("direction", &Slider::direction);
    f.Add("_minValue", &Slider::minValue_);
    f.Add("_maxValue", &Slider::maxValue_);
    f.Add("_wholeNumbers", &Slider::wholeNumbers_);
    f.Add("_value", &Slider::value_);
  }

  float Value() const { return value_; }
  // Clamped to the range (rounded for whole numbers); raises onValueChanged
  // when the stored value changes.
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float MinValue() const { return minValue_; }
  float MaxValue() const { return maxValue_; }
  bool WholeNumbers() const { return wholeNumbers_; }
  // Changing the range or rounding re-clamps the value (with notification).
  void SetMinValue(float v);
  void SetMaxValue(float v);
  void SetWholeNumbers(bool v);
  float NormalizedValue() const;
  void SetNormalizedValue(float t) { SetValue(Math::Lerp(minValue_, maxValue_, t)); }

  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;

 protected:
  void Awake() override;

 private:
  float ClampValue(float v) const;
  void Set(float v, bool notify);
  void UpdateVisuals();
  void SetFromPointer(Vec2 screen);

  float minValue_ = 0.0f;
  float maxValue_ = 1.0f;
  bool wholeNumbers_ = false;
  float value_ = 0.0f;
};

}  // namespace Engine::UI

/*
 * Tracks pointer state for UI controls, shows it as a tint on a target graphic, and builds a
 * button and a slider on top. Pointer handlers only set flags; LateUpdate turns them into a colour
 * through CurrentState. Slider changes go through Set, which clamps the value, moves the fill and
 * handle, and then notifies listeners. Awake is the exception: it corrects the stored value
 * without an event.
 */
#include "engine/ui/Selectable.h"

#include <cmath>

#include "engine/ui/Canvas.h"

namespace Engine::UI {

bool Selectable::IsInteractable() const { return interactable && ResolveGroups(GetGameObject()).interactable; }

Selectable::State Selectable::CurrentState() const {
  // The order is the priority: disabled hides a press, and a press hides hovering.
  if (!IsInteractable()) return State::Disabled;
  if (pressed_) return State::Pressed;
  if (hovered_) return State::Highlighted;
  return State::Normal;
}

void Selectable::Awake() {
  if (!targetGraphic.WasSet()) targetGraphic = GetGameObject()->GetComponent<Graphic>();
}

void Selectable::OnDisable() {
  // Forgets the pointer, so an old press or hover does not show again once the control is
  // re-enabled.
  pressed_ = hovered_ = false;
  if (Graphic* g = targetGraphic.Get()) g->SetTint(normalColor);
}

void Selectable::LateUpdate() {
  // A graphic added after the control still becomes its target.
  if (!targetGraphic.WasSet()) targetGraphic = GetGameObject()->GetComponent<Graphic>();
  Graphic* g = targetGraphic.Get();
  if (!g) return;
  switch (CurrentState()) {
    case State::Normal: g->SetTint(normalColor); break;
    case State::Highlighted: g->SetTint(highlightedColor); break;
    case State::Pressed: g->SetTint(pressedColor); break;
    case State::Disabled: g->SetTint(disabledColor); break;
  }
}

void Selectable::OnPointerDown(const PointerEventData& e) {
  if (!IsInteractable()) return;
  pressed_ = true;
  // A second pointer going down takes over the press; releasing the first then changes nothing.
  pressPointer_ = e.pointerId;
}
void Selectable::OnPointerUp(const PointerEventData& e) {
  // No interactable check here, so a control disabled while held still lets go of its press.
  if (e.pointerId == pressPointer_) pressed_ = false;
}
void Selectable::OnPointerEnter(const PointerEventData&) { hovered_ = true; }
void Selectable::OnPointerExit(const PointerEventData&) { hovered_ = false; }

void Button::OnPointerClick(const PointerEventData&) {
  if (IsActiveAndEnabled() && IsInteractable()) onClick.Invoke();
}

// Slider

void Slider::Awake() {
  Selectable::Awake();
  value_ = ClampValue(value_);  // content may hold a value outside the range
  UpdateVisuals();
}

float Slider::ClampValue(float v) const {
  // NaN would pass through the clamp, so it and infinities become the minimum.
  if (!std::isfinite(v)) v = minValue_;
  // Sorting the bounds lets a range run backwards, such as 10 to 0.
  const float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
  v = Math::Clamp(v, lo, hi);
  if (wholeNumbers_) v = std::round(v);
  return v;
}

void Slider::Set(float v, bool notify) {
  const float next = ClampValue(v);
  if (next == value_) {
    // The value may be the same while the range moved, which shifts the fill and handle.
    UpdateVisuals();
    return;
  }
  value_ = next;
  UpdateVisuals();
  // Last, so listeners already see the new value and visuals.
  if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetMinValue(float v) {
  if (v == minValue_) return;
  minValue_ = v;
  // Re-clamps against the new bound: with value 3, raising the minimum to 5 sets 5 and notifies.
  Set(value_, true);
}
void Slider::SetMaxValue(float v) {
  if (v == maxValue_) return;
  maxValue_ = v;
  Set(value_, true);
}
void Slider::SetWholeNumbers(bool v) {
  if (v == wholeNumbers_) return;
  wholeNumbers_ = v;
  Set(value_, true);
}

float Slider::NormalizedValue() const {
  // An empty range would divide by zero; it shows as 0.
  if (std::abs(maxValue_ - minValue_) < 1e-12f) return 0.0f;
  return Math::Clamp01(Math::InverseLerp(minValue_, maxValue_, value_));
}

void Slider::UpdateVisuals() {
  const float t = NormalizedValue();
  const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
  const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  const int axis = vertical ? 1 : 0;
  if (RectTransform* fill = fillRect.Get()) {
    Vec2 mn = fill->anchorMin, mx = fill->anchorMax;
    // Only the slider's axis changes; the other keeps its anchors. Right to left at t 0.25, the
    // fill spans 0.75 to 1 and the handle sits at 0.75.
    if (reversed) mn[axis] = 1.0f - t, mx[axis] = 1.0f;
    else mn[axis] = 0.0f, mx[axis] = t;
    fill->SetAnchors(mn, mx);
  }
  if (RectTransform* handle = handleRect.Get()) {
    Vec2 mn = handle->anchorMin, mx = handle->anchorMax;
    mn[axis] = mx[axis] = reversed ? 1.0f - t : t;
    handle->SetAnchors(mn, mx);
  }
}

void Slider::SetFromPointer(Vec2 screen) {
  const RectTransform* rt = GetGameObject()->GetComponent<RectTransform>();
  if (!rt) return;
  // The fill area (the fill's parent) spans the range when there is one.
  if (const RectTransform* fill = fillRect.Get())
    if (const RectTransform* area = fill->ParentRect()) rt = area;
  // The fill's own rectangle would not do here, since its anchors follow the value.
  const UiRect r = rt->ScreenRect();
  const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
  const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  const int axis = vertical ? 1 : 0;
  if (r.size[axis] <= 0) return;
  // An area starting at pixel 100 and 200 wide gives 0.25 for a pointer at 150, or 0.75 when
  // reversed. Dragging past an end holds that end.
  float t = Math::Clamp01((screen[axis] - r.min[axis]) / r.size[axis]);
  if (reversed) t = 1.0f - t;
  SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEventData& e) {
  // The base call records the press for the tint; the value then jumps to the pressed point
  // without waiting for a drag.
  Selectable::OnPointerDown(e);
  if (IsActiveAndEnabled() && IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
  if (IsActiveAndEnabled() && IsInteractable()) SetFromPointer(e.position);
}

}  // namespace Engine::UI

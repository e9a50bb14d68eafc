/*
 * Turns one finger's movement into a smoothed look vector. Each Update zeroes the target, offers
 * the frame's touches to Process until one is taken, then eases inputVector toward the target.
 * Process claims a finger when it lands and from then on answers only to its id.
 */
#include "game/input/TouchZone.h"

#include <limits>

#include "engine/ui/EventSystem.h"

namespace Rustwind {

using namespace Engine;

void TouchZone::OnDisable() {
  // Update does not run while disabled, so a leftover vector would keep reading as movement.
  _isBegin = false;
  inputVector = _targetInputVector = _vel = Vec2(0);
}

bool TouchZone::OnOtherControl(Vec2 screen) const {
  UI::EventSystem* events = UI::EventSystem::Current();
  GameObject* hit = events ? events->Raycast(screen) : nullptr;
  if (!hit || !dynamicArea) return false;
  // Climbs the parents, so a graphic nested at any depth under the area counts as the area.
  for (Transform* t = hit->GetTransform(); t; t = t->Parent())
    if (t == dynamicArea->GetTransform()) return false;  // the area's own graphic
  return true;
}

bool TouchZone::Process(const Touch& touch) {
  UI::RectTransform* area = dynamicArea.Get();
  Vec2 local(0);
  sc = area && area->ScreenPointToLocalPoint(touch.position, local);
  isInRect = sc && area->Rect().Contains(local);
  _localPos = local;
  _touchPos = touch.position;
  if (!_isBegin) {
    if (!isInRect || touch.phase != TouchPhase::Began || OnOtherControl(touch.position)) return false;
    _isBegin = true;
    _activeTouch = touch;
    _beginIndex = touch.fingerId;
    _lastPos = local;
    return true;
  }
  if (touch.fingerId != _beginIndex) return false;
  _activeTouch = touch;
  if (touch.phase == TouchPhase::Moved && sc) {
    const Vec2 screen(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
    // Moving 96 units across a 1920-wide screen gives 0.05; the floor of 1 prevents division by
    // zero.
    _targetInputVector = (local - _lastPos) / glm::max(screen, Vec2(1));
    _lastPos = local;
  }
  if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) _isBegin = false;
  return true;
}

void TouchZone::Update() {
  if (GameObject* hint = _hint.Get(); hint && hint->ActiveSelf()) {
    _hintShown += Time::DeltaTime();
    if (_hintShown >= _hintSeconds) hint->SetActive(false);
  }
  _touchCount = Input::TouchCount();
  // A resting finger reports no Moved phase, so its target must fall back to zero here.
  _targetInputVector = Vec2(0);
  bool taken = false;
  for (int i = 0; i < _touchCount && !taken; ++i) taken = Process(Input::GetTouch(i));
  // The holding finger went without an end report (focus lost, input reset).
  if (_isBegin && !taken) _isBegin = false;
  inputVector = Math::SmoothDamp(inputVector, _targetInputVector, _vel, _inputSmoothDamp,
                           std::numeric_limits<float>::infinity(), Time::DeltaTime());
}

}  // namespace Rustwind

#include "game/input/Joystick.h"

#include <algorithm>

namespace Rustwind {

using namespace Engine;

void Joystick::Start() {
  // At rest the base stays drawn, dimmed, so a thumb finds where to drag.
  _targetAlpha = restAlpha;
  if (alphaGroup) alphaGroup->SetAlpha(restAlpha);
  if (!_subscribed) {
    _sceneToken = Runtime::Get().Scenes().sceneLoaded.Add([this](Scene&, LoadSceneMode) { inputVector = Vec2(0); });
    _subscribed = true;
  }
}

void Joystick::OnDestroy() {
  if (_subscribed) Runtime::Get().Scenes().sceneLoaded.Remove(_sceneToken);
  _subscribed = false;
}

// Hidden with a finger on it (the walking panel goes when the player sits
// down): let go, or the player would walk on by himself once it is back.
void Joystick::OnDisable() {
  Release();
  if (alphaGroup) alphaGroup->SetAlpha(0);
}

void Joystick::Release() {
  inputVector = Vec2(0);
  PlaceHandle(Vec2(0));
  _targetAlpha = restAlpha;
  _touchId = -1;
}

void Joystick::PlaceHandle(Vec2 offsetPixels) {
  UI::RectTransform* handle = joystickHandle.Get();
  if (!handle) return;
  if (offsetPixels == Vec2(0) || !joystickBackground) {
    handle->anchoredPosition = Vec2(0);
    return;
  }
  // The knob sits `offsetPixels` on the screen from the base's centre, whatever the canvas scale.
  handle->anchoredPosition = Vec2(0);
  const UI::UiRect base = joystickBackground->ScreenRect();
  handle->SetScreenPosition(base.Center() + offsetPixels);
}

void Joystick::Update() {
  if (UI::CanvasGroup* group = alphaGroup.Get())
    group->SetAlpha(group->Alpha() + (_targetAlpha - group->Alpha()) * Math::Clamp01(Time::DeltaTime() * alphaSpeedChange));

  const int count = Input::TouchCount();
  bool seen = false;
  for (int i = 0; i < count; ++i) {
    const Touch t = Input::GetTouch(i);
    if (_touchId < 0 && t.phase == TouchPhase::Began && t.position.x < static_cast<float>(Screen::Width() / 2)) {
      _joystickStartPosition = t.position;
      if (UI::RectTransform* base = joystickBackground.Get()) {
        base->SetScreenPosition(t.position);
        base->GetGameObject()->SetActive(true);
      }
      _touchId = t.fingerId;
      _targetAlpha = 1;
    }
    if (t.fingerId != _touchId) continue;
    seen = true;
    switch (t.phase) {
      case TouchPhase::Began:
      case TouchPhase::Moved:
      case TouchPhase::Stationary: {
        const float limit = std::max(handleLimit, 1e-3f);
        Vec2 v = (t.position - _joystickStartPosition) / limit;
        const float len = glm::length(v);
        if (len > 1.0f) v /= len;
        inputVector = v;
        PlaceHandle(v * limit);
        break;
      }
      case TouchPhase::Ended:
      case TouchPhase::Canceled: Release(); break;
    }
  }
  // The finger went without an end report (focus lost, input reset): let go too.
  if (_touchId >= 0 && !seen) Release();
}

}  // namespace Rustwind

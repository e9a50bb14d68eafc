#pragma once
// The real game on the headless loop, with a screen of phone-game size, the
// ad stand-in reset and helpers to press the screens' buttons with the mouse.

#include <string>

#include "engine/input/Input.h"
#include "engine/platform/ads/AdMediation.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"
#include "game/input/PlayerInput.h"
#include "game/platform/DunePluginAndroid.h"
#include "game/platform/PlatformIntegration.h"
#include "game/player/FPSController.h"
#include "tests/e2e/GameRun.h"

namespace UiGame {

using namespace Engine;
using namespace Rustwind;

struct UiGameRun : E2E::GameRun {
  UiGameRun() {
    Ads::MediationSdk::Get().Reset();
    Ads::MediationSdk::Get().Settings().showSeconds = 0.5f;
    DunePluginAndroid::ForgetSaveData();
    Input().SetScreenSize(1280, 720);
    runtime.Service<UI::UiSystem>().SetScreenSize(Vec2(1280, 720));
  }
  // Session captures so far (each logs "Save").
  int Saves() const { return log.Count(LogLevel::Info, "Save"); }

  static FPSController* Player() {
    PlayerInput* router = PlayerInput::Instance();
    return router ? router->Player() : nullptr;
  }
  // Frames until the rewarded advertisement is ready (at most two seconds).
  bool WaitForAd() {
    for (int i = 0; i < 120; ++i) {
      if (IPlatformLayer* layer = PlatformIntegration::Current(); layer && layer->RewardedAvailable()) return true;
      Frames(1);
    }
    return false;
  }
  // A mouse click in the middle of a button, through the event system.
  void Click(UI::Button* button) {
    ASSERT_NE(button, nullptr);
    const Vec2 at = button->GetGameObject()->GetComponent<UI::RectTransform>()->ScreenRect().Center();
    Input().InjectMouseMove(at);
    Frames(1);
    Input().InjectMouseButton(0, true);
    Frames(1);
    Input().InjectMouseButton(0, false);
    Frames(1);
  }
  void Press(KeyCode key) {
    Key(key, true);
    Frames(1);
    Key(key, false);
    Frames(1);
  }
  // Content problems and errors, but not the one the router logs by design on every leaving of a car.
  int Errors() const {
    int n = ProblemCount();
    for (auto& line : log.Lines())
      if (line.level == LogLevel::Error && line.text.starts_with("[PlayerInput] Error in SetSeat: no seat was given"))
        --n;
    return n;
  }
};

// An object by a root object's name and a path below it ("" for the root).
inline GameObject* ObjectAt(std::string_view root, std::string_view path = "") {
  GameObject* go = FindGameObject(root);
  if (!go || path.empty()) return go;
  Transform* t = go->GetTransform()->Find(path);
  return t ? t->GetGameObject() : nullptr;
}
template <class T>
T* At(std::string_view root, std::string_view path) {
  GameObject* go = ObjectAt(root, path);
  return go ? go->GetComponent<T>() : nullptr;
}

}  // namespace UiGame

#pragma once
// The keyboard-and-mouse input source. Also locks the cursor, opens the pause
// screen on Tab or Escape and shows how to leave the car while seated.

#include <functional>

#include "engine/core/Engine.h"
#include "game/input/InputState.h"

namespace Rustwind {

class DesktopInput : public Engine::Component, public IInputHandler {
  RW_COMPONENT(DesktopInput)
 public:
  float _lookSensitivity = 2;                    ///< multiplies the mouse axes for Look
  Engine::Ref<Engine::GameObject> _carQuitHint;  ///< shown exactly while seated

  static void Reflect(Engine::FieldList<DesktopInput>& f) {
    f.Add("_lookSensitivity", &DesktopInput::_lookSensitivity);
    f.Add("_carQuitHint", &DesktopInput::_carQuitHint);
  }

  InputState GetInput() override;

  /// The pause screen's object, or null while the game has none. The pause
  /// menu installs the lookup when it exists.
  static inline std::function<Engine::GameObject*()> PauseScreenObject;

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void OnCarStateChanged(bool inCar);
  Engine::GameObject* PauseScreen() const { return PauseScreenObject ? PauseScreenObject() : nullptr; }

  InputState _state;
  Engine::EventToken _carToken = 0;
  Engine::Ref<Engine::Component> _player;
};

}  // namespace Rustwind

#pragma once
// The keyboard-and-mouse input source. Also locks the cursor and shows how to
// leave the car while seated.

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

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void OnCarStateChanged(bool inCar);

  InputState _state;
  Engine::EventToken _carToken = 0;
  Engine::Ref<Engine::Component> _player;
};

}  // namespace Rustwind

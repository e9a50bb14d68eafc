#pragma once
// The touch input source: builds each frame's record from the on-screen
// controls. A walking panel (move stick, jump, sprint) and a driving panel
// (gas, brake, left, right, leave the car) take turns with the player's seat;
// the look area serves both and is the primary pointer. The use, fire and
// interaction buttons show only when they can do something.

#include "engine/core/Engine.h"
#include "engine/ui/HoldButton.h"
#include "engine/ui/Selectable.h"
#include "game/input/InputState.h"
#include "game/input/Joystick.h"
#include "game/input/TouchZone.h"

namespace Rustwind {

class MobileInput : public Engine::Component, public IInputHandler {
  RW_COMPONENT(MobileInput)
 public:
  Engine::Ref<Joystick> _moveJoystick;
  Engine::Ref<TouchZone> _lookZone;
  Engine::Ref<Engine::UI::Button> _jumpButton;
  Engine::Ref<Engine::UI::HoldButton> _fireButton;
  Engine::Ref<Engine::UI::Button> _sprintButton;
  Engine::Ref<Engine::UI::Button> _interactionButton;
  Engine::Ref<Engine::UI::Button> _useButton;
  Engine::Ref<Engine::UI::Button> _quitCarButton;
  Engine::Ref<Engine::GameObject> _fpsInput;  ///< the walking panel
  Engine::Ref<Engine::GameObject> _carInput;  ///< the driving panel
  Engine::Ref<Engine::UI::HoldButton> _gasButton, _brakeButton, _leftButton, _rightButton;
  float _lookSensitivity = 0.25f;
  Engine::Vec2 _lookCustomSens{1, 1};  ///< per-axis look factor
  bool _applyLookAspectRatio = true;   ///< vertical look also times width / height
  float _deltaMultiplier = 2;          ///< factor on the pointer's Delta
  bool _invokeJump = false, _isSprint = false, _invokeInteraction = false, _invokeUse = false, _invokeQuit = false;
  bool _carGas = false, _carBrake = false;
  float _carSteer = 0;  ///< -1, 0 or +1
  InputState _state;
  bool _isInsideCar = false;
  bool _lastIsTouch = false;
  Engine::Vec2 _smoothedCarInput{0, 0};
  bool _isFiring = false;
  float _carSmoothSpeed = 5;  ///< rate of the car-input smoothing, per second

  static void Reflect(Engine::FieldList<MobileInput>& f) {
    f.Add("_moveJoystick", &MobileInput::_moveJoystick);
    f.Add("_lookZone", &MobileInput::_lookZone);
    f.Add("_jumpButton", &MobileInput::_jumpButton);
    f.Add("_fireButton", &MobileInput::_fireButton);
    f.Add("_sprintButton", &MobileInput::_sprintButton);
    f.Add("_interactionButton", &MobileInput::_interactionButton);
    f.Add("_useButton", &MobileInput::_useButton);
    f.Add("_quitCarButton", &MobileInput::_quitCarButton);
    f.Add("_fpsInput", &MobileInput::_fpsInput);
    f.Add("_carInput", &MobileInput::_carInput);
    f.Add("_gasButton", &MobileInput::_gasButton);
    f.Add("_brakeButton", &MobileInput::_brakeButton);
    f.Add("_leftButton", &MobileInput::_leftButton);
    f.Add("_rightButton", &MobileInput::_rightButton);
    f.Add("_lookSensitivity", &MobileInput::_lookSensitivity);
    f.Add("_lookCustomSens", &MobileInput::_lookCustomSens);
    f.Add("_applyLookAspectRatio", &MobileInput::_applyLookAspectRatio);
    f.Add("_deltaMultiplier", &MobileInput::_deltaMultiplier);
    f.Add("_carSmoothSpeed", &MobileInput::_carSmoothSpeed);
  }

  InputState GetInput() override;
  // Shows and hides controls for the player's seat and what he aims at or holds.
  void UpdateButtonsState();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct Wiring {
    Engine::Ref<Engine::Component> control;  ///< the event lives as long as its control
    Engine::Event<>* event = nullptr;
    Engine::EventToken token = 0;
  };
  void Wire();
  void Unwire();
  void Subscribe();
  void Unsubscribe();
  void WireEvent(Engine::Component* control, Engine::Event<>& event, std::function<void()> fn);
  void WireHold(Engine::UI::HoldButton* button, std::function<void(bool)> held);

  std::vector<Wiring> _wiring;
  Engine::Ref<Engine::Component> _interaction, _router;
  Engine::EventToken _interactionToken = 0, _routerToken = 0;
};

}  // namespace Rustwind

/*
 * Turns on-screen buttons, the move stick and the look zone into one input record per request.
 * Button callbacks only set flags and values; GetInput later copies them into the record and
 * clears the one-shot ones. Enabling wires the buttons, claims the input manager and subscribes to
 * interaction and player changes, which refresh the visible controls; disabling undoes the wiring
 * and the subscriptions.
 */
#include "game/input/MobileInput.h"

#include "engine/input/Input.h"
#include "game/input/InputManager.h"
#include "game/input/PlayerInput.h"
#include "game/interaction/InteractionManager.h"
#include "game/items/Item.h"
#include "game/player/FPSController.h"

namespace Rustwind {

using namespace Engine;

void MobileInput::WireEvent(Component* control, Event<>& event, std::function<void()> fn) {
  _wiring.push_back({Ref<Component>(control), &event, event.Add(std::move(fn))});
}

void MobileInput::WireHold(UI::HoldButton* button, std::function<void(bool)> held) {
  WireEvent(button, button->OnPressDown, [held] { held(true); });
  WireEvent(button, button->OnPressUp, [held] { held(false); });
}

void MobileInput::Wire() {
  if (auto* b = _jumpButton.Get()) WireEvent(b, b->onClick, [this] { _invokeJump = true; });
  // A tap flips sprint and it stays so until the next tap; GetInput does not clear it as it does
  // the one-shot flags.
  if (auto* b = _sprintButton.Get()) WireEvent(b, b->onClick, [this] { _isSprint = !_isSprint; });
  if (auto* b = _fireButton.Get()) WireHold(b, [this](bool on) { _isFiring = on; });
  if (auto* b = _interactionButton.Get()) WireEvent(b, b->onClick, [this] { _invokeInteraction = true; });
  if (auto* b = _useButton.Get()) WireEvent(b, b->onClick, [this] { _invokeUse = true; });
  if (auto* b = _quitCarButton.Get()) WireEvent(b, b->onClick, [this] { _invokeQuit = true; });
  if (auto* b = _gasButton.Get()) WireHold(b, [this](bool on) { _carGas = on; });
  if (auto* b = _brakeButton.Get()) WireHold(b, [this](bool on) { _carBrake = on; });
  // Both steering buttons write the same value, so the latest press or release decides.
  if (auto* b = _leftButton.Get()) WireHold(b, [this](bool on) { _carSteer = on ? -1.0f : 0.0f; });
  if (auto* b = _rightButton.Get()) WireHold(b, [this](bool on) { _carSteer = on ? 1.0f : 0.0f; });
}

// Wired once per enable: a second set of handlers would toggle sprint twice a tap.
void MobileInput::Unwire() {
  // Each event pointer leads into its control, so an entry whose control is gone must be skipped,
  // not followed.
  for (Wiring& w : _wiring)
    if (w.control) w.event->Remove(w.token);
  _wiring.clear();
}

// Keeps the very objects it subscribed to, so that Unsubscribe removes the tokens from them and
// not from whatever Instance returns later.
void MobileInput::Subscribe() {
  if (InteractionManager* interaction = InteractionManager::Instance()) {
    _interactionToken = interaction->OnHandleStateChanged.Add([this] { UpdateButtonsState(); });
    _interaction = interaction;
  }
  if (PlayerInput* router = PlayerInput::Instance()) {
    _routerToken = router->OnChangedState.Add([this] { UpdateButtonsState(); });
    _router = router;
  }
}

void MobileInput::Unsubscribe() {
  if (auto* interaction = dynamic_cast<InteractionManager*>(_interaction.Get()))
    interaction->OnHandleStateChanged.Remove(_interactionToken);
  if (auto* router = dynamic_cast<PlayerInput*>(_router.Get())) router->OnChangedState.Remove(_routerToken);
  _interaction = nullptr;
  _router = nullptr;
}

void MobileInput::OnEnable() {
  Wire();
  if (InputManager* manager = InputManager::Instance()) manager->SetInputHandler(this);
  Subscribe();
  Input::SetCursorLock(CursorLockMode::None);
  Input::SetCursorVisible(true);
  // On a desktop trying the phone's controls, the left mouse button is the finger.
  Input::SimulateTouchesWithMouse(true);
  _isInsideCar = false;
  UpdateButtonsState();
}

void MobileInput::OnDisable() {
  Unsubscribe();
  Unwire();
  Input::SimulateTouchesWithMouse(false);
}

// May run after OnDisable has done the same; the cleared references and the emptied wiring list
// make the second pass do nothing.
void MobileInput::OnDestroy() {
  Unsubscribe();
  Unwire();
}

namespace {
void Show(Component* control, bool visible) {
  if (control) control->GetGameObject()->SetActive(visible);
}
}  // namespace

void MobileInput::UpdateButtonsState() {
  PlayerInput* router = PlayerInput::Instance();
  FPSController* player = router ? router->Player() : nullptr;
  // Without a router or a player this counts as being on foot.
  _isInsideCar = player && player->IsInCar;

  InteractionManager* interaction = InteractionManager::Instance();
  const Item* item = nullptr;
  if (interaction && interaction->IsHoldingItem()) item = dynamic_cast<const Item*>(interaction->HoldingItem());
  // A weapon gets the fire button in place of the use button, so the two are not shown together.
  // Anything held that is not an Item shows neither.
  const bool weapon = item && item->Type == ItemType::Weapon;
  Show(_useButton.Get(), item && item->CanUse() && !weapon);
  Show(_fireButton.Get(), weapon);
  Show(_interactionButton.Get(), interaction && (interaction->IsFoundAny() || interaction->IsHandling()));

  Show(_quitCarButton.Get(), _isInsideCar);
  if (_carInput) _carInput->SetActive(_isInsideCar);
  if (_fpsInput) _fpsInput->SetActive(!_isInsideCar);

  // A held gas button must not keep driving after leaving and getting in again.
  _carGas = _carBrake = false;
  _carSteer = 0;
}

InputState MobileInput::GetInput() {
  _state.Reset();
  const TouchZone* zone = _lookZone.Get();
  // The floor of 1 keeps the divisions by the screen size below from dividing by zero.
  const Vec2 screen(static_cast<float>(std::max(Screen::Width(), 1)), static_cast<float>(std::max(Screen::Height(), 1)));

  const Vec2 look = zone ? zone->inputVector : Vec2(0);
  _state.Look.x = look.x * _lookSensitivity * _lookCustomSens.x;
  _state.Look.y = look.y * _lookSensitivity * _lookCustomSens.y;
  // Scales the vertical look by width over height: a 2000 by 1000 screen doubles it.
  if (_applyLookAspectRatio) _state.Look.y *= screen.x / screen.y;

  _state.JumpInvoke = _invokeJump;

  if (_isInsideCar) {
    // The brake wins when both pedals are held.
    const float throttle = _carBrake ? -1.0f : _carGas ? 1.0f : 0.0f;
    const Vec2 raw(_carSteer, throttle);
    // Moves a fraction of the remaining way each frame: a speed of 5 and a 0.1 s frame cover half
    // of it. The clamp keeps a long frame from overshooting the target.
    const float t = Math::Clamp01(_carSmoothSpeed * Time::DeltaTime());
    _smoothedCarInput += (raw - _smoothedCarInput) * t;
    _state.Move = _smoothedCarInput;
  } else {
    // The joystick's execution order puts it ahead of the input manager, so this is the current
    // frame's deflection.
    _state.Move = _moveJoystick ? _moveJoystick->inputVector : Vec2(0);
  }

  _state.Sprint = _isSprint;
  _state.Interaction1 = _invokeInteraction;
  _state.Use = _invokeUse;
  // Stays true for as long as the button is held, whereas the desktop source reports only the
  // frame of the press.
  _state.Fire = _isFiring;
  _state.QuitCar = _invokeQuit;
  _state.Handbrake = false;

  const bool touching = zone && zone->IsTouch();
  PointerState& p = _state.PrimaryPointer;
  p.IsPressed = touching;
  // Press and release are derived by comparing with the previous request: off, on, on, off gives
  // IsDown on the second and IsUp on the fourth.
  p.IsDown = touching && !_lastIsTouch;
  p.IsUp = !touching && _lastIsTouch;
  // The pointer stays at the screen centre wherever the finger is, so the interaction ray goes
  // through the middle of the view.
  p.ScreenPosition = screen * 0.5f;
  // Only a finger on the zone drags: the last touch's movement is not carried past its release.
  p.Delta = touching || p.IsUp ? zone->ActiveTouch().deltaPosition / screen * _deltaMultiplier : Vec2(0);
  p.UpdatePointer();

  // Cleared only after being copied, so a tap between two requests is reported once; several taps
  // in that time merge into one.
  _invokeJump = _invokeInteraction = _invokeUse = _invokeQuit = false;
  _lastIsTouch = touching;
  return _state;
}

}  // namespace Rustwind

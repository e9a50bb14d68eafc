/*
 * Polls the keyboard and mouse into one input record each time the input manager asks, after
 * making itself the active source on enable. Separately, it follows the player's car event from
 * Awake to OnDestroy to switch the quit hint.
 */
#include "game/input/DesktopInput.h"

#include "engine/input/Input.h"
#include "game/input/InputManager.h"
#include "game/input/PlayerInput.h"
#include "game/player/FPSController.h"

namespace Rustwind {

using Engine::Input;
using Engine::KeyCode;

void DesktopInput::Awake() {
  PlayerInput* router = PlayerInput::Instance();
  FPSController* player = router ? router->Player() : nullptr;
  if (!player) return;
  _player = player;
  _carToken = player->OnCarStateChanged.Add([this](bool inCar) { OnCarStateChanged(inCar); });
}

void DesktopInput::OnDestroy() {
  // The cast yields null when no player was found in Awake or the player has gone first, and then
  // there is nothing to unhook.
  if (auto* player = dynamic_cast<FPSController*>(_player.Get())) player->OnCarStateChanged.Remove(_carToken);
}

void DesktopInput::OnCarStateChanged(bool inCar) {
  if (_carQuitHint) _carQuitHint->SetActive(inCar);
}

void DesktopInput::OnEnable() {
  if (InputManager* manager = InputManager::Instance()) manager->SetInputHandler(this);
  Input::SetCursorLock(Engine::CursorLockMode::Locked);
  Input::SetCursorVisible(false);
}

InputState DesktopInput::GetInput() {
  _state.Reset();
  _state.JumpInvoke = Input::GetKeyDown(KeyCode::Space);
  _state.Move = {Input::GetAxis("Horizontal"), Input::GetAxis("Vertical")};
  _state.Sprint = Input::GetKey(KeyCode::LeftShift);
  const Engine::Vec2 mouse{Input::GetAxis("Mouse X"), Input::GetAxis("Mouse Y")};
  Engine::GameObject* pause = InputManager::PauseScreen();
  // An open pause screen stops only the look; the pointer's Delta below still gets the raw mouse
  // movement.
  _state.Look = pause && pause->ActiveInHierarchy() ? Engine::Vec2(0) : mouse * _lookSensitivity;
  _state.Interaction1 = Input::GetKeyDown(KeyCode::F);
  _state.Use = Input::GetKeyDown(KeyCode::E);
  _state.Fire = Input::GetMouseButtonDown(0);
  _state.QuitCar = Input::GetKeyDown(KeyCode::E);
  // Space also jumps, but that flag lasts for the press frame while this one holds as long as the
  // key does.
  _state.Handbrake = Input::GetKey(KeyCode::Space);
  PointerState& p = _state.PrimaryPointer;
  p.IsDown = Input::GetMouseButtonDown(0);
  p.IsPressed = Input::GetMouseButton(0);
  p.IsUp = Input::GetMouseButtonUp(0);
  p.ScreenPosition = Input::MousePosition();
  p.Delta = mouse;
  // Has to follow the raw fields above, which it evaluates.
  p.UpdatePointer();
  return _state;
}

}  // namespace Rustwind

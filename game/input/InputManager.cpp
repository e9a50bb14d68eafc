#include "game/input/InputManager.h"

#include "engine/input/Input.h"

namespace Rustwind {

void InputManager::SetInputHandler(IInputHandler* inputHandler) {
  _inputHandler = inputHandler;
  if (!inputHandler) return;
  auto* component = dynamic_cast<Engine::Component*>(inputHandler);
  if (!component) {
    // Its lifetime could not be followed, so it is never called.
    Engine::Log::Error("[InputManager] an input source must be a component; none is active");
    _inputHandler = nullptr;
    return;
  }
  Engine::Log::Info("Setting input to {}", component->GetType().Name());
}

void InputManager::Update() {
  // The open menu closes itself on the same keys, after this (see PauseUI).
  if (Engine::Input::GetKeyDown(Engine::KeyCode::Tab) || Engine::Input::GetKeyDown(Engine::KeyCode::Escape)) {
    Engine::GameObject* pause = PauseScreen();
    Engine::Log::Info(pause ? "True" : "False");
    if (pause) pause->SetActive(true);
  }
  IInputHandler* source = _inputHandler.Get();
  if (!source || OnInputEvent.Empty()) return;
  const InputState state = source->GetInput();
  OnInputEvent.Invoke(state);
}

}  // namespace Rustwind

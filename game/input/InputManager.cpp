#include "game/input/InputManager.h"

#include <typeinfo>

namespace Rustwind {

void InputManager::SetInputHandler(IInputHandler* inputHandler) {
  _inputHandler = inputHandler;
  auto* component = dynamic_cast<Engine::Component*>(inputHandler);
  _handlerObject = component;
  if (!inputHandler) return;
  const std::string name = component ? component->GetType().Name() : typeid(*inputHandler).name();
  Engine::Log::Info("Setting input to {}", name);
}

void InputManager::Update() {
  // A source that has been destroyed since it registered no longer answers.
  if (_inputHandler && _handlerObject.WasSet() && !_handlerObject) _inputHandler = nullptr;
  if (!_inputHandler || OnInputEvent.Empty()) return;
  const InputState state = _inputHandler->GetInput();
  OnInputEvent.Invoke(state);
}

}  // namespace Rustwind

/*
 * Polls the one active source in Update and passes its record to the subscribers of OnInputEvent.
 */
#include "game/input/InputManager.h"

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
  IInputHandler* source = _inputHandler.Get();
  // Without a subscriber the source is not polled either, so anything its GetInput updates stands
  // still for that frame.
  if (!source || OnInputEvent.Empty()) return;
  const InputState state = source->GetInput();
  OnInputEvent.Invoke(state);
}

}  // namespace Rustwind

#pragma once
// Asks the active input source for one record per frame and broadcasts it.
// Runs before every component that reads input.

#include "engine/core/Engine.h"
#include "game/core/SceneSingleton.h"
#include "game/input/InputState.h"

namespace Rustwind {

class InputManager : public SceneSingleton<InputManager> {
  RW_COMPONENT(InputManager)
 public:
  static constexpr int kExecutionOrder = -500;

  /// Each subscriber gets its own copy of the frame's record.
  Engine::Event<InputState> OnInputEvent;

  /// Makes the source active; the last caller wins. A source is an engine
  /// component: once it is destroyed there is no source until another is set.
  void SetInputHandler(IInputHandler* inputHandler);
  IInputHandler* InputHandler() const { return _inputHandler.Get(); }

 protected:
  void Update() override;

 private:
  Engine::Ref<IInputHandler> _inputHandler;
};

}  // namespace Rustwind

#pragma once
// Asks the active input source for one record per frame and broadcasts it.
// Runs before every component that reads input. Also opens the pause screen on
// Tab or Escape (a phone's Back arrives as Escape), whichever source is active.

#include <functional>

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

  /// The pause screen's object, or null while the game has none. The pause
  /// menu installs the lookup when it exists.
  static inline std::function<Engine::GameObject*()> PauseScreenObject;
  static Engine::GameObject* PauseScreen() { return PauseScreenObject ? PauseScreenObject() : nullptr; }

 protected:
  void Update() override;

 private:
  Engine::Ref<IInputHandler> _inputHandler;
};

}  // namespace Rustwind

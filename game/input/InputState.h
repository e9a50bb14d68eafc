#pragma once
// The per-frame record of player intent, and the primary pointer inside it.
// Plain values: copied whole whenever handed on.

#include "engine/core/Math.h"

namespace Rustwind {

struct PointerState {
  Engine::Vec2 ScreenPosition{0, 0};  ///< pixels; the interaction ray goes through it
  bool IsClicked = false;             ///< a short press ended in this frame
  bool IsPressed = false;             ///< held down
  bool IsDown = false;                ///< the press began in this frame
  bool IsUp = false;                  ///< the press ended in this frame
  Engine::Vec2 Delta{0, 0};           ///< pointer movement in this frame

  /// Seconds since the current press began; 0 without a press.
  float DragState() const { return _pressTime; }

  /// Maintains the press time and the click flag; the source calls it once a
  /// frame after filling the raw fields. A press shorter than this is a click.
  static constexpr float kClickTime = 0.3f;
  void UpdatePointer();

  float _pressTime = 0;
  bool _isDownBegin = false;
};

struct InputState {
  Engine::Vec2 Move{0, 0};  ///< on foot: strafe, forward; in a car: steering, throttle (-1..1)
  Engine::Vec2 Look{0, 0};  ///< yaw, pitch change for this frame, source sensitivity applied
  bool JumpInvoke = false;
  bool Interaction1 = false;
  bool Use = false;
  bool Fire = false;
  bool Sprint = false;
  PointerState PrimaryPointer;
  bool Handbrake = false;
  bool QuitCar = false;

  /// Clears the one-frame intent; Fire, Handbrake and the pointer are rewritten
  /// by every source each frame and keep their press bookkeeping.
  void Reset() {
    Move = {0, 0};
    Look = {0, 0};
    JumpInvoke = false;
    Interaction1 = false;
    Use = false;
    Sprint = false;
    QuitCar = false;
  }
};

/// An input source: turns devices into one record per frame.
class IInputHandler {
 public:
  virtual ~IInputHandler() = default;
  virtual InputState GetInput() = 0;
};

/// A receiver of the per-frame record (the walking player).
class IInputProcess {
 public:
  virtual ~IInputProcess() = default;
  virtual void HandleInput(InputState inputState) = 0;
};

}  // namespace Rustwind

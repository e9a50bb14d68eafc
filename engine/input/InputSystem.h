#pragma once
// The input service. Device events (from the window's SDL event pump, or
// injected by scripts and tests) are queued as they arrive; PreUpdate turns the
// queue into this frame's state, which Input's static queries read.
//
// Presses are never lost: when a key, button or finger goes down and up again
// within one frame, the release is kept for the next frame, so the press frame
// always sees "down" and "held" and the following frame sees "up".

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"

union SDL_Event;

namespace Engine {

class InputSystem : public RuntimeSystem {
 public:
  // Before everything that reads input.
  static constexpr int kSystemOrder = -1000;
  static constexpr int kMouseButtons = 5;

  // Tuning of the named axes.
  static constexpr float kKeyAxisSensitivity = 3.0f;  ///< Rise toward a pressed key's value (units/s)
  static constexpr float kKeyAxisGravity = 3.0f;      ///< Fall back to rest when released (units/s)
  static constexpr float kMouseSensitivity = 0.1f;    ///< "Mouse X"/"Mouse Y" units per pixel
  static constexpr float kStickLookRate = 1.0f;       ///< Look units per frame at 60 Hz, full right stick
  static constexpr float kStickDeadZone = 0.15f;      ///< Stick deflection ignored around the centre

  InputSystem();
  ~InputSystem() override;

  // The window's event pump hands every SDL event here.
  void ProcessSdlEvent(const SDL_Event& event);

  void SetScreenSize(int width, int height);
  void SetDpi(float dpi) { dpi_ = dpi; }
  int ScreenWidth() const { return screenW_; }
  int ScreenHeight() const { return screenH_; }
  float Dpi() const { return dpi_; }

  // Injection for scripted play and tests; no SDL needed. Queued like device
  // events and applied at the next PreUpdate.
  void InjectKey(KeyCode key, bool down);
  // Moves the pointer to a position (pixels, bottom-left origin); the movement counts as mouse delta.
  void InjectMouseMove(Vec2 position);
  // Relative movement only (what a locked cursor reports), in pixels, y up.
  void InjectMouseDelta(Vec2 delta);
  void InjectMouseButton(int button, bool down);
  void InjectScroll(Vec2 delta);
  // Began lands the finger, Moved moves it, Ended lifts it, Canceled loses it;
  // Stationary changes nothing. The finger id is reported as given.
  void InjectTouch(int fingerId, Vec2 position, TouchPhase phase);
  // A gamepad stick value, each axis -1..1 with y up: stick 0 left, 1 right.
  void InjectGamepadStick(int stick, Vec2 value);
  // Releases every held key, button and finger (the window lost focus).
  void ReleaseAll();

  // This frame's state.
  bool Key(KeyCode k) const { return Valid(k) && held_[Index(k)]; }
  bool KeyDown(KeyCode k) const { return Valid(k) && down_[Index(k)]; }
  bool KeyUp(KeyCode k) const { return Valid(k) && up_[Index(k)]; }
  bool MouseButton(int b) const { return ValidButton(b) && buttonHeld_[static_cast<size_t>(b)]; }
  bool MouseButtonDown(int b) const { return ValidButton(b) && buttonDown_[static_cast<size_t>(b)]; }
  bool MouseButtonUp(int b) const { return ValidButton(b) && buttonUp_[static_cast<size_t>(b)]; }
  Vec2 MousePosition() const;
  Vec2 MouseDelta() const { return mouseDelta_; }
  Vec2 ScrollDelta() const { return scroll_; }
  float Axis(std::string_view name, bool raw) const;
  const std::vector<Touch>& Touches() const { return touchView_; }

  void SetSimulateTouchesWithMouse(bool enabled);
  bool SimulateTouchesWithMouse() const { return simulateTouches_; }
  void SetCursorLock(CursorLockMode mode);
  CursorLockMode CursorLock() const { return cursorLock_; }
  void SetCursorVisible(bool visible);
  bool CursorVisible() const { return cursorVisible_; }

  // Builds this frame's state from the queued events.
  void PreUpdate() override;

 private:
  enum class EventType : uint8_t { Key, Button, MoveTo, MoveBy, Scroll, TouchDown, TouchMove, TouchUp, TouchCancel };
  // Who a finger belongs to: injected ids are reported as given, device and
  // mouse fingers get the lowest free id when they land.
  enum class FingerSource : uint8_t { Injected, Device, Mouse };
  struct QueuedEvent {
    EventType type;
    bool down = false;
    int code = 0;  // key or button
    FingerSource source = FingerSource::Injected;
    int64_t finger = 0;
    Vec2 value{0};  // position, delta or scroll
    Vec2 relative{0};
    bool hasRelative = false;
  };
  struct TrackedTouch {
    Touch touch;
    FingerSource source;
    int64_t finger;
    bool movedThisFrame = false;
  };
  struct KeyAxis {
    const char* name;
    KeyCode positive, negative, altPositive, altNegative;
    int stickAxis;  // 0 x, 1 y of the left stick
    float value = 0;
  };

  static bool Valid(KeyCode k) { return k > KeyCode::None && k < KeyCode::Count; }
  static size_t Index(KeyCode k) { return static_cast<size_t>(k); }
  static bool ValidButton(int b) { return b >= 0 && b < kMouseButtons; }

  void Queue(QueuedEvent e);
  // Applies one event; false when it has to wait for the next frame.
  bool Apply(const QueuedEvent& e);
  bool ApplyTouch(const QueuedEvent& e);
  TrackedTouch* FindTouch(FingerSource source, int64_t finger);
  int FreeFingerId() const;
  void UpdateAxes(float dt);
  void ApplyCursorState();
  Vec2 StickWithDeadZone(int stick) const;

  // SDL side (input SDL glue only).
  void HandleControllerAdded(int deviceIndex);
  void HandleControllerRemoved(int32_t instanceId);

  std::vector<QueuedEvent> queue_;

  std::bitset<static_cast<size_t>(KeyCode::Count)> held_, down_, up_;
  std::array<bool, kMouseButtons> buttonHeld_{}, buttonDown_{}, buttonUp_{};
  Vec2 mousePosition_{0};
  Vec2 mouseDelta_{0};
  Vec2 scroll_{0};
  std::vector<TrackedTouch> touches_;  // in landing order
  std::vector<Touch> touchView_;       // the same, as handed to readers
  std::array<Vec2, 2> sticks_{Vec2(0), Vec2(0)};
  std::vector<KeyAxis> keyAxes_;
  mutable std::unordered_set<std::string> unknownAxesLogged_;

  bool simulateTouches_ = false;
  bool mouseFingerDown_ = false;  // queue-time view of the simulated finger
  Vec2 queuedMousePosition_{0};   // pointer position after every queued event
  float lastDeltaTime_ = 0;
  CursorLockMode cursorLock_ = CursorLockMode::None;
  bool cursorVisible_ = true;
  int screenW_ = 1280, screenH_ = 720;
  float dpi_ = 96;

  std::vector<void*> controllers_;  // SDL_GameController*
  bool controllersInitialised_ = false;
  bool sdlSubsystemOwned_ = false;
};

}  // namespace Engine

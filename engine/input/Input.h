#pragma once
// Input queries for game code: keys, mouse, named axes, touches, cursor and
// screen. Everything reads the state the InputSystem built for this frame, so
// every component sees the same presses within one frame.
//
// Mouse and touch positions are in screen pixels with the origin at the
// bottom-left corner and y pointing up.

#include <string_view>

#include "engine/core/Math.h"

namespace Engine {

enum class KeyCode : int {
  None = 0,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Alpha0,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  Space,
  Tab,
  Escape,
  Return,
  Backspace,
  Delete,
  Insert,
  Home,
  End,
  PageUp,
  PageDown,
  UpArrow,
  DownArrow,
  LeftArrow,
  RightArrow,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
  CapsLock,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  BackQuote,
  Minus,
  Equals,
  LeftBracket,
  RightBracket,
  Backslash,
  Semicolon,
  Quote,
  Comma,
  Period,
  Slash,
  Keypad0,
  Keypad1,
  Keypad2,
  Keypad3,
  Keypad4,
  Keypad5,
  Keypad6,
  Keypad7,
  Keypad8,
  Keypad9,
  KeypadEnter,
  KeypadPlus,
  KeypadMinus,
  // Gamepad buttons: A, B, X, Y, Back, Start, left stick, right stick, left and right shoulder.
  JoystickButton0,
  JoystickButton1,
  JoystickButton2,
  JoystickButton3,
  JoystickButton4,
  JoystickButton5,
  JoystickButton6,
  JoystickButton7,
  JoystickButton8,
  JoystickButton9,
  Count
};

// The key's name as written in input scripts and settings ("W", "Space", "LeftShift").
std::string_view KeyCodeName(KeyCode key);
// KeyCode::None when the name is unknown. Digits may be written "1" or "Alpha1".
KeyCode KeyCodeFromName(std::string_view name);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;       // stable while the finger stays down; the lowest free id when it lands
  Vec2 position{0};       // pixels, bottom-left origin
  Vec2 deltaPosition{0};  // movement since the previous frame (zero in the Began frame)
  TouchPhase phase = TouchPhase::Began;
};

enum class CursorLockMode { None, Locked, Confined };

// Mouse buttons: 0 left, 1 right, 2 middle.
class Input {
 public:
  static bool GetKey(KeyCode key);      // held
  static bool GetKeyDown(KeyCode key);  // pressed in this frame
  static bool GetKeyUp(KeyCode key);    // released in this frame
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  // Pixels; the screen centre while the cursor is locked.
  static Vec2 MousePosition();
  // Wheel steps in this frame (y positive away from the player).
  static Vec2 MouseScrollDelta();

  // Named axes: "Horizontal", "Vertical" (smoothed keys plus the left stick),
  // "Mouse X", "Mouse Y" (mouse movement of this frame plus the right stick).
  // An unknown name reads 0 and is logged once.
  static float GetAxis(std::string_view name);
  // Without smoothing: -1, 0 or 1 for keys.
  static float GetAxisRaw(std::string_view name);

  static int TouchCount();
  // Touches in the order their fingers landed; index 0..TouchCount()-1.
  static Touch GetTouch(int index);
  // The left mouse button acts as finger 0, to try touch controls on a desktop.
  static void SimulateTouchesWithMouse(bool enabled);
  static bool SimulatingTouchesWithMouse();

  static void SetCursorLock(CursorLockMode mode);
  static CursorLockMode GetCursorLock();
  static void SetCursorVisible(bool visible);
  static bool CursorVisible();
};

class Screen {
 public:
  static int Width();
  static int Height();
  static float Dpi();
};

}  // namespace Engine

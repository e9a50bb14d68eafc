// SDL side of the input service: device events in, cursor state out.
#include <SDL.h>

#include <algorithm>
#include <cstdint>

#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"

namespace Engine {

namespace {

// Scancodes name a key's physical place, not its label, so on an AZERTY keyboard the key marked A
// reports KeyCode::Q. The range checks rely on both enums listing these keys consecutively in the
// same order: SDL_SCANCODE_D lies 3 after SDL_SCANCODE_A and so becomes KeyCode::A + 3, which is
// D. Reordering KeyCode would break this mapping without a compile error.
KeyCode FromScancode(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (s - SDL_SCANCODE_A));
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (s - SDL_SCANCODE_1));
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (s - SDL_SCANCODE_F1));
  if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (s - SDL_SCANCODE_KP_1));
  switch (s) {
    // SDL places 0 after 9, while KeyCode has Alpha0 before Alpha1, so zero cannot join the digit
    // range above; the keypad zero is the same.
    case SDL_SCANCODE_0: return KeyCode::Alpha0;
    case SDL_SCANCODE_KP_0: return KeyCode::Keypad0;
    case SDL_SCANCODE_SPACE: return KeyCode::Space;
    case SDL_SCANCODE_TAB: return KeyCode::Tab;
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK: return KeyCode::Escape;  // a phone's Back does what Escape does
    case SDL_SCANCODE_RETURN: return KeyCode::Return;
    case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
    case SDL_SCANCODE_DELETE: return KeyCode::Delete;
    case SDL_SCANCODE_INSERT: return KeyCode::Insert;
    case SDL_SCANCODE_HOME: return KeyCode::Home;
    case SDL_SCANCODE_END: return KeyCode::End;
    case SDL_SCANCODE_PAGEUP: return KeyCode::PageUp;
    case SDL_SCANCODE_PAGEDOWN: return KeyCode::PageDown;
    case SDL_SCANCODE_UP: return KeyCode::UpArrow;
    case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
    case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
    case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
    case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
    case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
    case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
    case SDL_SCANCODE_RCTRL: return KeyCode::RightControl;
    case SDL_SCANCODE_LALT: return KeyCode::LeftAlt;
    case SDL_SCANCODE_RALT: return KeyCode::RightAlt;
    case SDL_SCANCODE_CAPSLOCK: return KeyCode::CapsLock;
    case SDL_SCANCODE_GRAVE: return KeyCode::BackQuote;
    case SDL_SCANCODE_MINUS: return KeyCode::Minus;
    case SDL_SCANCODE_EQUALS: return KeyCode::Equals;
    case SDL_SCANCODE_LEFTBRACKET: return KeyCode::LeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET: return KeyCode::RightBracket;
    case SDL_SCANCODE_BACKSLASH: return KeyCode::Backslash;
    case SDL_SCANCODE_SEMICOLON: return KeyCode::Semicolon;
    case SDL_SCANCODE_APOSTROPHE: return KeyCode::Quote;
    case SDL_SCANCODE_COMMA: return KeyCode::Comma;
    case SDL_SCANCODE_PERIOD: return KeyCode::Period;
    case SDL_SCANCODE_SLASH: return KeyCode::Slash;
    case SDL_SCANCODE_KP_ENTER: return KeyCode::KeypadEnter;
    case SDL_SCANCODE_KP_PLUS: return KeyCode::KeypadPlus;
    case SDL_SCANCODE_KP_MINUS: return KeyCode::KeypadMinus;
    default: return KeyCode::None;
  }
}

// The numbering follows the button order documented at JoystickButton0 in KeyCode. Buttons without
// an entry, such as the D-pad, give None.
KeyCode FromControllerButton(uint8_t b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return KeyCode::JoystickButton0;
    case SDL_CONTROLLER_BUTTON_B: return KeyCode::JoystickButton1;
    case SDL_CONTROLLER_BUTTON_X: return KeyCode::JoystickButton2;
    case SDL_CONTROLLER_BUTTON_Y: return KeyCode::JoystickButton3;
    case SDL_CONTROLLER_BUTTON_BACK: return KeyCode::JoystickButton4;
    case SDL_CONTROLLER_BUTTON_START: return KeyCode::JoystickButton5;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return KeyCode::JoystickButton6;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return KeyCode::JoystickButton7;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return KeyCode::JoystickButton8;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return KeyCode::JoystickButton9;
    default: return KeyCode::None;
  }
}

// SDL numbers the middle button 2 and the right one 3, whereas the engine has right as 1 and
// middle as 2, so the value cannot simply be shifted. Results stay below kMouseButtons; -1 tells
// the caller to drop the event.
int FromMouseButton(uint8_t b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
  }
}

// The int16 range is lopsided: 32767 gives exactly 1, but -32768 gives slightly less than -1 and
// needs the clamp.
float StickValue(int16_t v) { return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f); }

}  // namespace

InputSystem::~InputSystem() {
  // The app may already have shut SDL down; its controllers went with it.
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER))
    for (void* c : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
  controllers_.clear();
  // SDL counts subsystem inits, so quit only the one this object made; another owner's init must
  // stay in force. The controllers are closed first, while the subsystem still runs.
  if (sdlSubsystemOwned_ && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// deviceIndex is only a position in SDL's current device list and shifts as pads come and go, so
// pads are told apart by their instance id.
void InputSystem::HandleControllerAdded(int deviceIndex) {
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (!c) {
    Log::Warning("Gamepad {} could not be opened: {}", deviceIndex, SDL_GetError());
    return;
  }
  SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  for (void* existing : controllers_)
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(static_cast<SDL_GameController*>(existing))) == id) {
      SDL_GameControllerClose(c);  // opened twice; keep one reference
      return;
    }
  controllers_.push_back(c);
  Log::Info("Gamepad connected: {}", SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "unknown");
}

// Takes the instance id, not the device index used when adding. An id that is not in the list
// changes nothing.
void InputSystem::HandleControllerRemoved(int32_t instanceId) {
  for (size_t i = 0; i < controllers_.size(); ++i) {
    auto* c = static_cast<SDL_GameController*>(controllers_[i]);
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) != instanceId) continue;
    SDL_GameControllerClose(c);
    controllers_.erase(controllers_.begin() + static_cast<long>(i));
    // An unplugged pad sends no more axis events, so a stick held at that moment would stay
    // deflected. All pads share these two sticks; another pad's values return with its next axis
    // motion.
    sticks_ = {Vec2(0), Vec2(0)};
    return;
  }
}

void InputSystem::ProcessSdlEvent(const SDL_Event& e) {
  // Gamepads come with a window; event replays without video skip them.
  if (!controllersInitialised_ && SDL_WasInit(SDL_INIT_VIDEO)) {
    // Set before the attempt, so a failed init is logged once and not retried on every event.
    controllersInitialised_ = true;
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
      // Connected pads announce themselves with device-added events.
      if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) sdlSubsystemOwned_ = true;
      else Log::Warning("No gamepad support: {}", SDL_GetError());
    }
  }

  // Window points to screen pixels with a bottom-left origin.
  auto toScreen = [this](uint32_t windowId, int x, int y) {
    // The scale stays 1 when the window is unknown or has no size. Otherwise, with a 1280x720
    // window on a 2560x1440 pixel screen, point (100, 50) scales by 2 and flips to (200, 1340).
    float sx = 1, sy = 1;
    if (SDL_Window* w = SDL_GetWindowFromID(windowId)) {
      int ww = 0, wh = 0;
      SDL_GetWindowSize(w, &ww, &wh);
      if (ww > 0 && wh > 0) {
        sx = static_cast<float>(screenW_) / static_cast<float>(ww);
        sy = static_cast<float>(screenH_) / static_cast<float>(wh);
      }
    }
    return Vec2(static_cast<float>(x) * sx, static_cast<float>(screenH_) - static_cast<float>(y) * sy);
  };

  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Repeats come from a key that is already held and are not new presses.
      if (e.key.repeat) break;
      InjectKey(FromScancode(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
      break;
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // touches arrive as finger events
      QueuedEvent q{EventType::MoveTo, false, 0, {}, 0, toScreen(e.motion.windowID, e.motion.x, e.motion.y)};
      const Vec2 origin = toScreen(e.motion.windowID, 0, 0);
      // Subtracting the mapped origin cancels the screen height that toScreen adds, leaving just
      // the scale and the y flip: at scale 2 a motion of (5, 3) becomes (10, -6).
      const Vec2 rel = toScreen(e.motion.windowID, e.motion.xrel, e.motion.yrel) - origin;
      q.relative = rel;
      q.hasRelative = true;
      Queue(q);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // SDL also sends mouse events made up from touches; the finger events already cover those.
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      const int b = FromMouseButton(e.button.button);
      if (b < 0) break;
      // The position is queued ahead of the button, so the press is applied with the pointer
      // already in place. While locked, the pointer reads as the screen centre, so click
      // coordinates are left out.
      if (cursorLock_ != CursorLockMode::Locked) {
        QueuedEvent q{EventType::MoveTo, false, 0, {}, 0, toScreen(e.button.windowID, e.button.x, e.button.y)};
        q.hasRelative = true;  // a click reports where, not a movement
        Queue(q);
      }
      InjectMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      // A flipped wheel reports both axes with reversed sign; multiplying by -1 restores the usual
      // direction.
      const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      InjectScroll(Vec2(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)) * flip);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Finger coordinates are fractions of the window from the top left, so they need no window
      // lookup: (0.5, 0.25) on a 1280x720 screen is pixel (640, 540).
      const Vec2 pos(e.tfinger.x * static_cast<float>(screenW_), (1.0f - e.tfinger.y) * static_cast<float>(screenH_));
      // Finger ids are unique only within one touch device, so the device id is mixed in. The
      // multiplier is odd, so equal finger ids on different devices always get different keys,
      // while one finger keeps its key from down to up.
      const uint64_t key = static_cast<uint64_t>(e.tfinger.fingerId) ^
                           (static_cast<uint64_t>(e.tfinger.touchId) * 0x9E3779B97F4A7C15ull);
      const EventType type = e.type == SDL_FINGERDOWN ? EventType::TouchDown
                             : e.type == SDL_FINGERUP ? EventType::TouchUp
                                                      : EventType::TouchMove;
      Queue({type, false, 0, FingerSource::Device, static_cast<int64_t>(key), pos});
      break;
    }
    // The field which means different things here: a device index when added, an instance id when
    // removed.
    case SDL_CONTROLLERDEVICEADDED: HandleControllerAdded(e.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: HandleControllerRemoved(e.cdevice.which); break;
    case SDL_CONTROLLERAXISMOTION: {
      // Stick values are stored at once instead of being queued, so of several motions within a
      // frame the last one counts. The trigger axes fall to the default and are ignored.
      const float v = StickValue(e.caxis.value);
      switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: sticks_[0].x = v; break;
        case SDL_CONTROLLER_AXIS_LEFTY: sticks_[0].y = -v; break;  // SDL's y points down
        case SDL_CONTROLLER_AXIS_RIGHTX: sticks_[1].x = v; break;
        case SDL_CONTROLLER_AXIS_RIGHTY: sticks_[1].y = -v; break;
        default: break;
      }
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      // Pad buttons take the same path as keyboard keys, so key queries work for them too.
      InjectKey(FromControllerButton(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        ReleaseAll();  // keys released while away would otherwise stay held
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        // The grab in ApplyCursorState needs a focused window; a mode chosen while none had focus
        // takes effect here.
        ApplyCursorState();
      } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                 e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
        if (SDL_Window* w = SDL_GetWindowFromID(e.window.windowID)) {
          int pw = 0, ph = 0;
          // Pixels, not window points, which differ on high-density displays. toScreen derives its
          // scale from this size, and a zero size is ignored.
          SDL_GetWindowSizeInPixels(w, &pw, &ph);
          if (pw > 0 && ph > 0) SetScreenSize(pw, ph);
          float ddpi = 0;
          // Zero means success; otherwise the previous dpi_ stays.
          if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(w), &ddpi, nullptr, nullptr) == 0 && ddpi > 0) dpi_ = ddpi;
        }
      }
      break;
    default: break;
  }
}

// Derives SDL's cursor settings from cursorLock_ and cursorVisible_: Locked uses relative mode,
// Confined grabs the window, and None switches both off.
void InputSystem::ApplyCursorState() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;  // headless: the state is only recorded
  SDL_SetRelativeMouseMode(cursorLock_ == CursorLockMode::Locked ? SDL_TRUE : SDL_FALSE);
  if (SDL_Window* w = SDL_GetKeyboardFocus())
    SDL_SetWindowGrab(w, cursorLock_ == CursorLockMode::Confined ? SDL_TRUE : SDL_FALSE);
  // Locked hides the cursor without touching cursorVisible_, so leaving the lock brings back the
  // visibility the game last asked for.
  SDL_ShowCursor(cursorVisible_ && cursorLock_ != CursorLockMode::Locked ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace Engine

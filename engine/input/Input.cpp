// Static input queries over the runtime's input service.
#include "engine/input/Input.h"

#include <array>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputSystem.h"

namespace Engine {

namespace {

// Indexed by the numeric value of KeyCode, so the names must stay in the order of the enum: "None"
// is 0, "A" is 1, "Alpha0" is 27, "Space" is 37. A key added to the enum needs its name at the
// same place here. The array is sized by KeyCode::Count, so one name too many fails to compile,
// but one too few compiles and leaves an empty name at the end.
constexpr std::array<std::string_view, static_cast<size_t>(KeyCode::Count)> kKeyNames = {"None",
                                                                                         "A",
                                                                                         "B",
                                                                                         "C",
                                                                                         "D",
                                                                                         "E",
                                                                                         "F",
                                                                                         "G",
                                                                                         "H",
                                                                                         "I",
                                                                                         "J",
                                                                                         "K",
                                                                                         "L",
                                                                                         "M",
                                                                                         "N",
                                                                                         "O",
                                                                                         "P",
                                                                                         "Q",
                                                                                         "R",
                                                                                         "S",
                                                                                         "T",
                                                                                         "U",
                                                                                         "V",
                                                                                         "W",
                                                                                         "X",
                                                                                         "Y",
                                                                                         "Z",
                                                                                         "Alpha0",
                                                                                         "Alpha1",
                                                                                         "Alpha2",
                                                                                         "Alpha3",
                                                                                         "Alpha4",
                                                                                         "Alpha5",
                                                                                         "Alpha6",
                                                                                         "Alpha7",
                                                                                         "Alpha8",
                                                                                         "Alpha9",
                                                                                         "Space",
                                                                                         "Tab",
                                                                                         "Escape",
                                                                                         "Return",
                                                                                         "Backspace",
                                                                                         "Delete",
                                                                                         "Insert",
                                                                                         "Home",
                                                                                         "End",
                                                                                         "PageUp",
                                                                                         "PageDown",
                                                                                         "UpArrow",
                                                                                         "DownArrow",
                                                                                         "LeftArrow",
                                                                                         "RightArrow",
                                                                                         "LeftShift",
                                                                                         "RightShift",
                                                                                         "LeftControl",
                                                                                         "RightControl",
                                                                                         "LeftAlt",
                                                                                         "RightAlt",
                                                                                         "CapsLock",
                                                                                         "F1",
                                                                                         "F2",
                                                                                         "F3",
                                                                                         "F4",
                                                                                         "F5",
                                                                                         "F6",
                                                                                         "F7",
                                                                                         "F8",
                                                                                         "F9",
                                                                                         "F10",
                                                                                         "F11",
                                                                                         "F12",
                                                                                         "BackQuote",
                                                                                         "Minus",
                                                                                         "Equals",
                                                                                         "LeftBracket",
                                                                                         "RightBracket",
                                                                                         "Backslash",
                                                                                         "Semicolon",
                                                                                         "Quote",
                                                                                         "Comma",
                                                                                         "Period",
                                                                                         "Slash",
                                                                                         "Keypad0",
                                                                                         "Keypad1",
                                                                                         "Keypad2",
                                                                                         "Keypad3",
                                                                                         "Keypad4",
                                                                                         "Keypad5",
                                                                                         "Keypad6",
                                                                                         "Keypad7",
                                                                                         "Keypad8",
                                                                                         "Keypad9",
                                                                                         "KeypadEnter",
                                                                                         "KeypadPlus",
                                                                                         "KeypadMinus",
                                                                                         "JoystickButton0",
                                                                                         "JoystickButton1",
                                                                                         "JoystickButton2",
                                                                                         "JoystickButton3",
                                                                                         "JoystickButton4",
                                                                                         "JoystickButton5",
                                                                                         "JoystickButton6",
                                                                                         "JoystickButton7",
                                                                                         "JoystickButton8",
                                                                                         "JoystickButton9"};

// The input service; created on first use outside a frame (the app creates it at
// start-up). Inside a frame a missing service reads as "no input".
InputSystem* System() {
  // Tested before Runtime::Get(), so a query made while no runtime exists gets null, which each
  // caller below turns into its own default value.
  if (!Runtime::Exists()) return nullptr;
  Runtime& rt = Runtime::Get();
  // A service that already exists is returned both inside and outside a frame; the two steps below
  // matter only when none is found.
  if (InputSystem* s = rt.FindService<InputSystem>()) return s;
  // Has to stay between the lookup and the creation. Placed above the lookup, it would make every
  // query inside a frame read as no input even with a service present; placed after the creation,
  // it would let a query add a service in the middle of a frame.
  if (rt.InFrame()) return nullptr;
  // Even a plain read such as Input::GetKey can therefore create the service. The pointer is
  // borrowed from the runtime, and callers here use it for one call and do not keep it.
  return &rt.Service<InputSystem>();
}

}  // namespace

// The reverse of KeyCodeFromName for the names in the table: KeyCode::Alpha1 gives "Alpha1", never
// the short form "1". The view points at a string literal, so it stays valid for the whole run.
std::string_view KeyCodeName(KeyCode key) {
  // The unsigned cast turns a negative value into a very large index, so the single upper bound
  // test below covers both ends.
  const auto i = static_cast<size_t>(key);
  // KeyCode::Count equals the table size and so falls outside it; like other values out of range
  // it reads "None".
  return i < kKeyNames.size() ? kKeyNames[i] : std::string_view("None");
}

// Names must match exactly, including case: "W" gives KeyCode::W, while "w" gives KeyCode::None.
// The search is linear over the table, which suits parsing a script better than a lookup repeated
// many times per frame.
KeyCode KeyCodeFromName(std::string_view name) {
  // The table holds only the long form of the digits, so the short form is computed first. For "7"
  // this is 27 + 7 = 34, which is KeyCode::Alpha7. It relies on Alpha0 to Alpha9 being consecutive
  // in the enum.
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (name[0] - '0'));
  // Starts at 1 because entry 0 is "None", which gives the same result as finding nothing.
  for (size_t i = 1; i < kKeyNames.size(); ++i)
    if (kKeyNames[i] == name) return static_cast<KeyCode>(i);
  // Covers an unknown name, and also the literal name "None"; callers cannot tell the two apart.
  return KeyCode::None;
}

// The service is looked up on every call and not cached, so a query picks it up as soon as it
// exists. Without one the && stops before the pointer is used and the key reads as not held.
bool Input::GetKey(KeyCode key) {
  InputSystem* s = System();
  return s && s->Key(key);
}
// With no service no press is reported, and a press is not saved up for a later call.
bool Input::GetKeyDown(KeyCode key) {
  InputSystem* s = System();
  return s && s->KeyDown(key);
}
// A missing service reads as no release, so code waiting for the key to come up keeps waiting
// rather than firing once by mistake.
bool Input::GetKeyUp(KeyCode key) {
  InputSystem* s = System();
  return s && s->KeyUp(key);
}
// The index goes to the service as given, with no range check at this level; input scripts, by
// contrast, are checked against InputSystem::kMouseButtons when parsed.
bool Input::GetMouseButton(int button) {
  InputSystem* s = System();
  return s && s->MouseButton(button);
}
// Follows the same null rule as GetKeyDown: no service means no press.
bool Input::GetMouseButtonDown(int button) {
  InputSystem* s = System();
  return s && s->MouseButtonDown(button);
}
// False here can mean that the button is still down, that it was never pressed, or that there is
// no service.
bool Input::GetMouseButtonUp(int button) {
  InputSystem* s = System();
  return s && s->MouseButtonUp(button);
}
// The fallback (0, 0) is also a real position, the bottom-left corner of the screen, so the result
// alone does not show whether a service was there.
Vec2 Input::MousePosition() {
  InputSystem* s = System();
  return s ? s->MousePosition() : Vec2(0);
}
// Zero is the neutral value here, so adding the result to a zoom or scroll offset changes nothing
// when there is no service.
Vec2 Input::MouseScrollDelta() {
  InputSystem* s = System();
  return s ? s->ScrollDelta() : Vec2(0);
}
// Shares InputSystem::Axis with GetAxisRaw; the second argument picks the variant, false for the
// smoothed value. Without a service the name is not looked at, so an unknown name goes unnoticed.
float Input::GetAxis(std::string_view name) {
  InputSystem* s = System();
  return s ? s->Axis(name, false) : 0.0f;
}
// Passing true asks for the unsmoothed value of the same axis.
float Input::GetAxisRaw(std::string_view name) {
  InputSystem* s = System();
  return s ? s->Axis(name, true) : 0.0f;
}
// The size is cast to int so that it compares cleanly with the signed index of GetTouch. With no
// service it is 0, and a loop up to TouchCount() does not run.
int Input::TouchCount() {
  InputSystem* s = System();
  return s ? static_cast<int>(s->Touches().size()) : 0;
}
// An index out of range gives a default Touch with finger 0, position (0, 0) and phase Began. That
// looks like a finger that has just landed, so callers should test the index against TouchCount()
// first.
Touch Input::GetTouch(int index) {
  InputSystem* s = System();
  if (!s || index < 0 || index >= static_cast<int>(s->Touches().size())) return Touch{};
  // The cast follows the test for a negative index, so it cannot wrap. The touch is returned by
  // value, and the caller's copy does not change with later frames.
  return s->Touches()[static_cast<size_t>(index)];
}
// Without a service the request is dropped, not remembered, so a service created later starts with
// its own setting.
void Input::SimulateTouchesWithMouse(bool enabled) {
  if (InputSystem* s = System()) s->SetSimulateTouchesWithMouse(enabled);
}
// Reads the setting back from the service, so after a dropped request it gives false.
bool Input::SimulatingTouchesWithMouse() {
  InputSystem* s = System();
  return s && s->SimulateTouchesWithMouse();
}
// Dropped when there is no service, like the other setters here; GetCursorLock then still reports
// None.
void Input::SetCursorLock(CursorLockMode mode) {
  if (InputSystem* s = System()) s->SetCursorLock(mode);
}
// None is the neutral answer: with no service the cursor counts as free.
CursorLockMode Input::GetCursorLock() {
  InputSystem* s = System();
  return s ? s->CursorLock() : CursorLockMode::None;
}
// May create the service when called outside a frame, which lets start-up code hide the cursor
// before the first frame.
void Input::SetCursorVisible(bool visible) {
  if (InputSystem* s = System()) s->SetCursorVisible(visible);
}
// The test is reversed compared with the other yes/no queries: a missing service gives true,
// because a cursor nobody has hidden counts as visible.
bool Input::CursorVisible() {
  InputSystem* s = System();
  return !s || s->CursorVisible();
}

// The fallback pairs with the one in Height() to give 1280 by 720, so layout code gets a usable
// size and a 16:9 aspect ratio even with no service.
int Screen::Width() {
  InputSystem* s = System();
  return s ? s->ScreenWidth() : 1280;
}
// Not zero on purpose of the callers' arithmetic: dividing the width by this fallback gives a
// finite aspect ratio. Change it together with the fallback in Width().
int Screen::Height() {
  InputSystem* s = System();
  return s ? s->ScreenHeight() : 720;
}
// The fallback is a positive density, so sizes scaled by it do not collapse to zero.
float Screen::Dpi() {
  InputSystem* s = System();
  return s ? s->Dpi() : 96.0f;
}

}  // namespace Engine

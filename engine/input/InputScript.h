#pragma once
// Recorded device input for headless runs and end-to-end tests.
//
// A script is text, one event per line: `<frame> <event> <arguments...>`.
// Frame 0 is the first frame the player runs; events of a frame are applied in
// file order just before that frame's input sampling, so its Update sees them.
// Blank lines and lines starting with '#' are ignored.
//
//   12 key W down              key name as KeyCodeName ("W", "Space", "LeftShift", "1")
//   90 key W up
//   40 mouse_delta 5 -2        relative pointer movement in pixels, y up
//   41 mouse_move 640 360      pointer position in pixels, bottom-left origin
//   42 mouse_button 0 down     0 left, 1 right, 2 middle; down or up
//   43 scroll 0 1              wheel steps
//   50 touch 0 began 100 200   finger id, began|moved|ended|canceled, position in pixels
//   60 stick 0 0.5 1           gamepad stick 0 (left) or 1 (right), x and y in -1..1
//   70 screen 1920 1080        screen size in pixels
//  100 console seat            the rest of the line is handed to the console callback
//
// A line that does not parse rejects the whole script with its line number.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"

namespace Engine {

class InputSystem;

struct InputScriptEvent {
  enum class Type { Key, MouseDelta, MouseMove, MouseButton, Scroll, Touch, Stick, Screen, Console };
  int64_t frame = 0;
  Type type = Type::Key;
  KeyCode key = KeyCode::None;
  int index = 0;  // mouse button, finger id or stick
  bool down = false;
  TouchPhase phase = TouchPhase::Began;
  Vec2 value{0};
  std::string text;  // console line
};

class InputScript {
 public:
  // False with "line N: reason" in error when any line is malformed.
  static bool Parse(std::string_view text, InputScript& out, std::string& error);
  static bool LoadFile(const std::string& path, InputScript& out, std::string& error);

  // Ordered by frame, file order within a frame.
  const std::vector<InputScriptEvent>& Events() const { return events_; }
  int64_t LastFrame() const { return events_.empty() ? -1 : events_.back().frame; }

 private:
  std::vector<InputScriptEvent> events_;
};

// Plays a script into the input service, one frame per runtime frame.
class InputScriptPlayer : public RuntimeSystem {
 public:
  // Just before the input service samples the frame.
  static constexpr int kSystemOrder = -1100;

  using ConsoleHandler = std::function<void(const std::string&)>;

  // Starts from frame 0 at the next frame.
  void Play(InputScript script, ConsoleHandler console = {});
  void Stop();
  bool Playing() const { return playing_; }
  // Every event has been applied.
  bool Finished() const { return next_ >= script_.Events().size(); }
  // Frames played so far.
  int64_t Frame() const { return frame_; }

  void PreUpdate() override;

 private:
  void Apply(const InputScriptEvent& e);

  InputScript script_;
  ConsoleHandler console_;
  InputSystem* input_ = nullptr;
  size_t next_ = 0;
  int64_t frame_ = 0;
  bool playing_ = false;
};

}  // namespace Engine

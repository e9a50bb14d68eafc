/*
 * Turns a text script of timed device events into a sorted event list and replays it into
 * InputSystem. Parse hands over its list only when the whole text is valid; LoadFile adds the file
 * reading and puts the path in front of errors. Play has to come first, since it fetches the input
 * service that Apply writes to and rewinds the counters. From then on each PreUpdate applies the
 * events due at its own frame counter, advances it, and ends playback once the last event is out.
 */
#include "engine/input/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/ParseNumber.h"
#include "engine/input/InputSystem.h"

namespace Engine {

namespace {

// Also strips '\r', so scripts saved with CRLF line ends parse the same way.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Splits off the next whitespace-separated word.
std::string_view NextWord(std::string_view& rest) {
  // A used-up line gives an empty word rather than an error, so a missing argument reaches
  // ParseNumber or ParseUpDown as "" and is rejected there.
  rest = Trim(rest);
  size_t end = 0;
  while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t') ++end;
  std::string_view word = rest.substr(0, end);
  rest.remove_prefix(end);
  return word;
}

// Succeeds only if the whole word is a number that fits T: "12x" leaves ptr short of the end, and
// an overflowing value sets ec.
template <class T>
bool ParseNumber(std::string_view s, T& out) {
  if (s.empty()) return false;
  // std::from_chars accepts a leading minus but no plus.
  if (s.front() == '+') s.remove_prefix(1);
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && ptr == s.data() + s.size();
}

bool ParseFloat(std::string_view s, float& out) { return ParseWholeFinite(s, out); }

bool ParseUpDown(std::string_view s, bool& down) {
  if (s == "down") down = true;
  else if (s == "up") down = false;
  else return false;
  return true;
}

}  // namespace

bool InputScript::Parse(std::string_view text, InputScript& out, std::string& error) {
  std::vector<InputScriptEvent> events;
  int lineNo = 0;
  while (!text.empty()) {
    ++lineNo;
    const size_t nl = text.find('\n');
    std::string_view line = Trim(text.substr(0, nl));
    // The last line may lack a newline: nl is then npos, substr has taken all that was left, and
    // emptying the text ends the loop.
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (line.empty() || line.front() == '#') continue;

    auto fail = [&](std::string_view why) {
      error = "line " + std::to_string(lineNo) + ": " + std::string(why);
      return false;
    };
    std::string_view rest = line;
    InputScriptEvent e;
    if (!ParseNumber(NextWord(rest), e.frame) || e.frame < 0) return fail("expected a frame number");
    const std::string_view kind = NextWord(rest);
    // Returns exactly n entries, padded with empty words on a short line, so the branches below
    // can index w without checking its size.
    auto words = [&](int n) {
      std::vector<std::string_view> w;
      for (int i = 0; i < n; ++i) w.push_back(NextWord(rest));
      return w;
    };
    auto vec = [&](std::string_view a, std::string_view b) {
      return ParseFloat(a, e.value.x) && ParseFloat(b, e.value.y);
    };

    if (kind == "key") {
      auto w = words(2);
      e.type = InputScriptEvent::Type::Key;
      e.key = KeyCodeFromName(w[0]);
      if (e.key == KeyCode::None) return fail("unknown key \"" + std::string(w[0]) + "\"");
      if (!ParseUpDown(w[1], e.down)) return fail("expected down or up");
    } else if (kind == "mouse_delta" || kind == "mouse_move" || kind == "scroll") {
      auto w = words(2);
      e.type = kind == "mouse_delta"  ? InputScriptEvent::Type::MouseDelta
               : kind == "mouse_move" ? InputScriptEvent::Type::MouseMove
                                      : InputScriptEvent::Type::Scroll;
      if (!vec(w[0], w[1])) return fail("expected two numbers");
    } else if (kind == "mouse_button") {
      auto w = words(2);
      e.type = InputScriptEvent::Type::MouseButton;
      if (!ParseNumber(w[0], e.index) || e.index < 0 || e.index >= InputSystem::kMouseButtons)
        return fail("expected a mouse button 0-4");
      if (!ParseUpDown(w[1], e.down)) return fail("expected down or up");
    } else if (kind == "touch") {
      auto w = words(4);
      e.type = InputScriptEvent::Type::Touch;
      if (!ParseNumber(w[0], e.index) || e.index < 0) return fail("expected a finger id");
      if (w[1] == "began") e.phase = TouchPhase::Began;
      else if (w[1] == "moved") e.phase = TouchPhase::Moved;
      else if (w[1] == "ended") e.phase = TouchPhase::Ended;
      else if (w[1] == "canceled") e.phase = TouchPhase::Canceled;
      else return fail("expected began, moved, ended or canceled");
      if (!vec(w[2], w[3])) return fail("expected a position");
    } else if (kind == "stick") {
      auto w = words(3);
      e.type = InputScriptEvent::Type::Stick;
      if (!ParseNumber(w[0], e.index) || e.index < 0 || e.index > 1) return fail("expected stick 0 or 1");
      if (!vec(w[1], w[2])) return fail("expected two numbers");
    } else if (kind == "screen") {
      auto w = words(2);
      // Fractions pass and are cut off by the cast in Apply, so 1920.7 becomes 1920. The upper
      // bound is 2^31, the first value too large for an int.
      e.type = InputScriptEvent::Type::Screen;
      // Whole pixels as an int holds them.
      if (!vec(w[0], w[1]) || e.value.x < 1 || e.value.y < 1 || e.value.x >= 2147483648.0f ||
          e.value.y >= 2147483648.0f)
        return fail("expected a screen size");
    } else if (kind == "console") {
      e.type = InputScriptEvent::Type::Console;
      e.text = std::string(Trim(rest));
      // The command keeps its inner spaces and uses up the line; without clearing rest, the
      // leftover check below would reject it.
      rest = {};
      if (e.text.empty()) return fail("expected a console line");
    } else {
      return fail("unknown event \"" + std::string(kind) + "\"");
    }
    if (!Trim(rest).empty()) return fail("unexpected \"" + std::string(Trim(rest)) + "\"");
    events.push_back(std::move(e));
  }
  // Lines may come in any frame order, but PreUpdate walks the list once and needs it sorted. A
  // stable sort keeps a key's down before its up when both share a frame.
  std::stable_sort(events.begin(), events.end(), [](auto& a, auto& b) { return a.frame < b.frame; });
  // Reached only when every line parsed; on failure out keeps the events it had.
  out.events_ = std::move(events);
  return true;
}

bool InputScript::LoadFile(const std::string& path, InputScript& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  if (!Parse(ss.str(), out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- player

void InputScriptPlayer::Play(InputScript script, ConsoleHandler console) {
  script_ = std::move(script);
  console_ = std::move(console);
  input_ = &Runtime::Get().Service<InputSystem>();  // not from inside the frame's system pass
  next_ = 0;
  frame_ = 0;
  playing_ = true;
}

// Leaves next_ and frame_ where they are, so Frame() still tells how far playback got; Play resets
// both.
void InputScriptPlayer::Stop() { playing_ = false; }

// With events at frames 0, 0 and 2, the first call applies two, the second none and the third the
// last one; frame_ is then 3 and playing_ turns false in that same call.
void InputScriptPlayer::PreUpdate() {
  if (!playing_) return;
  const auto& events = script_.Events();
  while (next_ < events.size() && events[next_].frame <= frame_) Apply(events[next_++]);
  ++frame_;
  if (Finished()) playing_ = false;
}

void InputScriptPlayer::Apply(const InputScriptEvent& e) {
  using T = InputScriptEvent::Type;
  switch (e.type) {
    case T::Key: input_->InjectKey(e.key, e.down); break;
    case T::MouseDelta: input_->InjectMouseDelta(e.value); break;
    case T::MouseMove: input_->InjectMouseMove(e.value); break;
    case T::MouseButton: input_->InjectMouseButton(e.index, e.down); break;
    case T::Scroll: input_->InjectScroll(e.value); break;
    case T::Touch: input_->InjectTouch(e.index, e.value, e.phase); break;
    case T::Stick: input_->InjectGamepadStick(e.index, e.value); break;
    case T::Screen: input_->SetScreenSize(static_cast<int>(e.value.x), static_cast<int>(e.value.y)); break;
    case T::Console:
      // The handler is optional: without one the line is skipped but still counts as applied.
      if (console_) console_(e.text);
      break;
  }
}

}  // namespace Engine

// Frame state from queued device events; no SDL here (see InputSystemSdl.cpp).
#include "engine/input/InputSystem.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Engine {

namespace {
// Turns queued device events into one steady picture of input per frame. Injected and device
// events pass through Queue, which can add touch events for a simulated mouse finger. PreUpdate
// then clears the one-frame state, applies the queue in order and keeps whatever has to wait for
// the next frame. Held keys, buttons and tracked touches carry over between frames, while stick
// values bypass the queue. Axes come last because they read the key state just built.
float Sign(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }
}  // namespace

// The last number picks the left stick component added to the keys: 0 is x for Horizontal, 1 is y
// for Vertical.
InputSystem::InputSystem() {
  keyAxes_.push_back({"Horizontal", KeyCode::D, KeyCode::A, KeyCode::RightArrow, KeyCode::LeftArrow, 0});
  keyAxes_.push_back({"Vertical", KeyCode::W, KeyCode::S, KeyCode::UpArrow, KeyCode::DownArrow, 1});
}

void InputSystem::SetScreenSize(int width, int height) {
  screenW_ = std::max(1, width);
  screenH_ = std::max(1, height);
}

// ---------------------------------------------------------------- injection

void InputSystem::Queue(QueuedEvent e) {
  switch (e.type) {
    case EventType::MoveTo:
      // Tracked even while simulation is off, because a press after switching it on lands the
      // finger here.
      queuedMousePosition_ = e.value;
      if (simulateTouches_ && mouseFingerDown_)
        queue_.push_back({EventType::TouchMove, false, 0, FingerSource::Mouse, 0, e.value});
      break;
    case EventType::Button:
      // Only a change of the left button moves the finger. A repeated down matches
      // mouseFingerDown_ and is queued as a plain button event, so the finger cannot land twice.
      if (simulateTouches_ && e.code == 0 && e.down != mouseFingerDown_) {
        queue_.push_back(e);
        mouseFingerDown_ = e.down;
        queue_.push_back({e.down ? EventType::TouchDown : EventType::TouchUp, false, 0, FingerSource::Mouse, 0,
                          queuedMousePosition_});
        return;
      }
      break;
    default: break;
  }
  queue_.push_back(e);
}

// KeyCode::None is not valid, so device codes without a mapping end here.
void InputSystem::InjectKey(KeyCode key, bool down) {
  if (!Valid(key)) return;
  Queue({EventType::Key, down, static_cast<int>(key)});
}

void InputSystem::InjectMouseMove(Vec2 position) { Queue({EventType::MoveTo, false, 0, {}, 0, position}); }

void InputSystem::InjectMouseDelta(Vec2 delta) { Queue({EventType::MoveBy, false, 0, {}, 0, delta}); }

void InputSystem::InjectMouseButton(int button, bool down) {
  if (!ValidButton(button)) return;
  Queue({EventType::Button, down, button});
}

void InputSystem::InjectScroll(Vec2 delta) { Queue({EventType::Scroll, false, 0, {}, 0, delta}); }

void InputSystem::InjectTouch(int fingerId, Vec2 position, TouchPhase phase) {
  EventType type;
  switch (phase) {
    case TouchPhase::Began: type = EventType::TouchDown; break;
    case TouchPhase::Moved: type = EventType::TouchMove; break;
    case TouchPhase::Ended: type = EventType::TouchUp; break;
    case TouchPhase::Canceled: type = EventType::TouchCancel; break;
    default: return;  // Stationary: nothing happens
  }
  // The Injected source keeps finger 0 from a script apart from the simulated mouse finger, which
  // is also 0.
  Queue({type, false, 0, FingerSource::Injected, fingerId, position});
}

void InputSystem::InjectGamepadStick(int stick, Vec2 value) {
  if (stick < 0 || stick > 1) return;
  // Written at once rather than queued, and kept until the next write. Each axis is clamped by
  // itself, so (1, 1) stays as it is.
  sticks_[static_cast<size_t>(stick)] = glm::clamp(value, Vec2(-1), Vec2(1));
}

void InputSystem::ReleaseAll() {
  // Releases go to keys that are not held too; Apply ignores those. Pushing past Queue avoids a
  // simulated TouchUp, since the finger is to be canceled, not lifted.
  for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k) queue_.push_back({EventType::Key, false, k});
  for (int b = 0; b < kMouseButtons; ++b) queue_.push_back({EventType::Button, false, b});
  // Every finger that is down or about to land is lost.
  std::set<std::pair<FingerSource, int64_t>> fingers;
  // Collected in a set first: a finger both tracked and queued gets one cancel, and queue_ does
  // not grow while it is being walked.
  for (auto& t : touches_) fingers.insert({t.source, t.finger});
  for (auto& e : queue_)
    if (e.type == EventType::TouchDown) fingers.insert({e.source, e.finger});
  for (auto& [source, finger] : fingers) queue_.push_back({EventType::TouchCancel, false, 0, source, finger, Vec2(0)});
  // Reset by hand because the button release above did not pass through Queue.
  mouseFingerDown_ = false;
  sticks_ = {Vec2(0), Vec2(0)};
}

void InputSystem::SetSimulateTouchesWithMouse(bool enabled) {
  if (enabled == simulateTouches_) return;
  // Once simulation is off, the button release no longer makes a TouchUp, so without this cancel
  // the finger would stay down.
  if (!enabled && mouseFingerDown_) {
    queue_.push_back({EventType::TouchCancel, false, 0, FingerSource::Mouse, 0, queuedMousePosition_});
    mouseFingerDown_ = false;
  }
  simulateTouches_ = enabled;
}

void InputSystem::SetCursorLock(CursorLockMode mode) {
  cursorLock_ = mode;
  ApplyCursorState();
}

void InputSystem::SetCursorVisible(bool visible) {
  cursorVisible_ = visible;
  ApplyCursorState();
}

// ---------------------------------------------------------------- frame

void InputSystem::PreUpdate() {
  // Must precede the event loop: Apply reads these edges to decide what waits, and one left from
  // the last frame would hold back a release for no reason.
  down_.reset();
  up_.reset();
  buttonDown_.fill(false);
  buttonUp_.fill(false);
  mouseDelta_ = Vec2(0);
  scroll_ = Vec2(0);
  // A lifted touch stays listed for the frame that reports Ended or Canceled and goes here, which
  // also lets the same finger land again.
  std::erase_if(touches_, [](const TrackedTouch& t) {
    return t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled;
  });
  for (auto& t : touches_) {
    t.touch.phase = TouchPhase::Stationary;
    t.touch.deltaPosition = Vec2(0);
    t.movedThisFrame = false;
  }

  // An event that has to wait holds back every later event of the same key,
  // button or finger, so their order is kept.
  std::vector<QueuedEvent> later;
  // Example: down, up, down of one key in a frame takes three frames, one event each. Without
  // blocking, the second down would be swallowed as already held and the key would end up
  // released.
  std::set<std::pair<int, int64_t>> blocked;  // (kind, id)
  auto blockKey = [](const QueuedEvent& e) -> std::pair<int, int64_t> {
    switch (e.type) {
      case EventType::Key: return {0, e.code};
      case EventType::Button: return {1, e.code};
      case EventType::TouchDown:
      case EventType::TouchMove:
      case EventType::TouchUp:
      // Adding the source gives each kind of finger its own group, so equal finger numbers do not
      // block each other.
      case EventType::TouchCancel: return {2 + static_cast<int>(e.source), e.finger};
      default: return {-1, 0};
    }
  };
  for (const QueuedEvent& e : queue_) {
    const auto key = blockKey(e);
    if (key.first >= 0 && blocked.count(key)) {
      later.push_back(e);
      continue;
    }
    if (!Apply(e)) {
      blocked.insert(key);
      later.push_back(e);
    }
  }
  // Waiting events become the start of the queue, ahead of anything that arrives before the next
  // PreUpdate.
  queue_.swap(later);

  touchView_.clear();
  for (auto& t : touches_) {
    // Began, Ended and Canceled take precedence over Moved.
    if (t.touch.phase == TouchPhase::Stationary && t.movedThisFrame) t.touch.phase = TouchPhase::Moved;
    touchView_.push_back(t.touch);
  }

  // Without a runtime the step is 0, so key axes do not glide and the look stick adds nothing.
  lastDeltaTime_ = Runtime::Exists() ? Time::UnscaledDeltaTime() : 0.0f;
  UpdateAxes(lastDeltaTime_);
}

bool InputSystem::Apply(const QueuedEvent& e) {
  switch (e.type) {
    case EventType::Key: {
      const size_t k = static_cast<size_t>(e.code);
      if (e.down) {
        if (up_[k]) return false;  // released earlier this frame: press again next frame
        // A down for a key already held sets no new edge.
        if (!held_[k]) held_[k] = down_[k] = true;
      } else {
        if (down_[k]) return false;  // pressed this frame: release next frame
        if (held_[k]) {
          held_[k] = false;
          up_[k] = true;
        }
      }
      return true;
    }
    case EventType::Button: {
      const size_t b = static_cast<size_t>(e.code);
      if (e.down) {
        if (buttonUp_[b]) return false;
        if (!buttonHeld_[b]) buttonHeld_[b] = buttonDown_[b] = true;
      } else {
        if (buttonDown_[b]) return false;
        if (buttonHeld_[b]) {
          buttonHeld_[b] = false;
          buttonUp_[b] = true;
        }
      }
      return true;
    }
    case EventType::MoveTo:
      // Without a relative part the delta is the change of position: (100, 100) to (110, 95) adds
      // (10, -5).
      mouseDelta_ += e.hasRelative ? e.relative : e.value - mousePosition_;
      mousePosition_ = e.value;
      return true;
    case EventType::MoveBy: mouseDelta_ += e.value; return true;
    case EventType::Scroll: scroll_ += e.value; return true;
    default: return ApplyTouch(e);
  }
}

// The pointer goes into touches_ and is invalid once an element is added or erased.
InputSystem::TrackedTouch* InputSystem::FindTouch(FingerSource source, int64_t finger) {
  for (auto& t : touches_)
    if (t.source == source && t.finger == finger) return &t;
  return nullptr;
}

int InputSystem::FreeFingerId() const {
  // With ids 0 and 2 in use the result is 1. A touch that ended this frame still occupies its id.
  for (int id = 0;; ++id) {
    bool used = false;
    for (auto& t : touches_) used = used || t.touch.fingerId == id;
    if (!used) return id;
  }
}

bool InputSystem::ApplyTouch(const QueuedEvent& e) {
  TrackedTouch* t = FindTouch(e.source, e.finger);
  const bool lifted = t && (t->touch.phase == TouchPhase::Ended || t->touch.phase == TouchPhase::Canceled);
  switch (e.type) {
    case EventType::TouchDown: {
      if (lifted) return false;  // the same finger lands again: next frame
      if (t) return true;        // already down
      TrackedTouch n;
      n.source = e.source;
      n.finger = e.finger;
      n.touch.fingerId = e.source == FingerSource::Injected ? static_cast<int>(e.finger) : FreeFingerId();
      n.touch.position = e.value;
      n.touch.phase = TouchPhase::Began;
      touches_.push_back(n);
      return true;
    }
    case EventType::TouchMove:
      if (!t || lifted) return true;
      // In the landing frame a move only corrects the position; the phase stays Began and the
      // delta stays zero.
      if (t->touch.phase != TouchPhase::Began) {
        t->touch.deltaPosition += e.value - t->touch.position;
        if (e.value != t->touch.position) t->movedThisFrame = true;
      }
      t->touch.position = e.value;
      return true;
    case EventType::TouchUp:
    case EventType::TouchCancel:
      if (!t || lifted) return true;
      if (t->touch.phase == TouchPhase::Began) return false;  // landed this frame: lift next frame
      // A cancel keeps the last position, since ReleaseAll sends (0, 0) with it.
      if (e.type == EventType::TouchUp) {
        t->touch.deltaPosition += e.value - t->touch.position;
        t->touch.position = e.value;
      }
      t->touch.phase = e.type == EventType::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
      return true;
    default: return true;
  }
}

// ---------------------------------------------------------------- axes

void InputSystem::UpdateAxes(float dt) {
  for (KeyAxis& a : keyAxes_) {
    // Opposite keys held together give 0, so the value falls back to rest. At 60 Hz the step is 3
    // / 60 = 0.05, or 20 frames from rest to full.
    const float raw =
        static_cast<float>((Key(a.positive) || Key(a.altPositive)) - (Key(a.negative) || Key(a.altNegative)));
    if (raw != 0) {
      // Reversing snaps through zero instead of gliding back across it.
      if (a.value != 0 && Sign(a.value) != raw) a.value = 0;
      a.value = Math::MoveTowards(a.value, raw, kKeyAxisSensitivity * dt);
    } else {
      a.value = Math::MoveTowards(a.value, 0, kKeyAxisGravity * dt);
    }
  }
}

Vec2 InputSystem::StickWithDeadZone(int stick) const {
  Vec2 v = sticks_[static_cast<size_t>(stick)];
  for (int i = 0; i < 2; ++i) {
    const float m = std::fabs(v[i]);
    // The range outside the dead zone is stretched to start at 0 and still reach 1: 0.575 becomes
    // 0.425 / 0.85 = 0.5.
    v[i] = m < kStickDeadZone ? 0.0f : Sign(v[i]) * (m - kStickDeadZone) / (1 - kStickDeadZone);
  }
  return v;
}

float InputSystem::Axis(std::string_view name, bool raw) const {
  for (const KeyAxis& a : keyAxes_) {
    if (name != a.name) continue;
    // Raw skips the smoothing of keys only; the stick is added either way, and the clamp keeps key
    // plus stick within -1..1.
    const float keys =
        raw ? static_cast<float>((Key(a.positive) || Key(a.altPositive)) - (Key(a.negative) || Key(a.altNegative)))
            : a.value;
    return Math::Clamp(keys + StickWithDeadZone(0)[a.stickAxis], -1, 1);
  }
  const int look = name == "Mouse X" ? 0 : (name == "Mouse Y" ? 1 : -1);
  if (look >= 0) {
    // The stick turns at a steady rate whatever the frame rate.
    const float stick = StickWithDeadZone(1)[look] * kStickLookRate * lastDeltaTime_ * 60.0f;
    return mouseDelta_[look] * kMouseSensitivity + stick;
  }
  // The insert succeeds only the first time, so a name polled every frame is logged once.
  if (unknownAxesLogged_.insert(std::string(name)).second) Log::Error("Input axis \"{}\" is not set up", name);
  return 0;
}

Vec2 InputSystem::MousePosition() const {
  // A locked pointer reads as the screen centre, (640, 360) at 1280 by 720, while mousePosition_
  // goes on following events.
  if (cursorLock_ == CursorLockMode::Locked)
    return Vec2(static_cast<float>(screenW_ / 2), static_cast<float>(screenH_ / 2));
  return mousePosition_;
}

}  // namespace Engine

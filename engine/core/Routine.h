#pragma once
// Routines: C++20 coroutines hosted by a component, resumed by the frame loop.
//
//   Engine::Routine Blink() {
//     for (;;) { Toggle(); co_await Engine::WaitSeconds(0.5f); }
//   }
//   StartRoutine(Blink());
//
// A routine runs at once until its first wait. It dies with its host's
// deactivation or destruction and is never resumed afterwards.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

#include "engine/core/Object.h"

namespace Engine {

class Component;
struct RoutineState;

enum class WaitKind : uint8_t { None, Frame, ScaledTime, RealTime, FixedStep, Routine };

class Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;  // set when started
    WaitKind waitKind = WaitKind::None;
    double waitUntil = 0;
    std::shared_ptr<RoutineState> waitFor;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool Valid() const { return static_cast<bool>(handle_); }
  // Hands the coroutine over to the scheduler.
  Handle Release() { return std::exchange(handle_, {}); }

  // co_await of a routine starts it on the awaiting routine's host and waits for its end.
  bool await_ready() const noexcept { return !handle_; }
  bool await_suspend(Handle awaiting);
  void await_resume() const noexcept {}

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// The running state of a started routine, shared with its handles.
struct RoutineState {
  Routine::Handle coroutine;
  Component* host = nullptr;
  std::shared_ptr<ObjectHandle> hostHandle;
  bool done = false;
  bool running = false;  // inside resume right now
  // The host's routines form a list, so stopping them never searches all routines.
  RoutineState* hostPrev = nullptr;
  RoutineState* hostNext = nullptr;
};

// Refers to a started routine; empty when starting failed.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
  bool IsRunning() const { return state_ && !state_->done; }
  explicit operator bool() const { return state_ != nullptr; }
  const std::shared_ptr<RoutineState>& State() const { return state_; }

  bool await_ready() const noexcept { return !IsRunning(); }
  void await_suspend(Routine::Handle awaiting) const {
    awaiting.promise().waitKind = WaitKind::Routine;
    awaiting.promise().waitFor = state_;
  }
  void await_resume() const noexcept {}

 private:
  std::shared_ptr<RoutineState> state_;
};

// Waits until the next frame's update.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().waitKind = WaitKind::Frame; }
  void await_resume() const noexcept {}
};

// Waits the given seconds of scaled game time (frozen while paused).
struct WaitSeconds {
  float seconds;
  explicit WaitSeconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Waits the given seconds of real time, unaffected by the time scale.
struct WaitRealSeconds {
  float seconds;
  explicit WaitRealSeconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Waits until the next physics step has been processed.
struct NextFixedStep {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().waitKind = WaitKind::FixedStep; }
  void await_resume() const noexcept {}
};

// Starts a routine on a host component. Fails (empty handle, error logged) when
// the host is missing, destroyed or inactive.
RoutineHandle StartRoutine(Component* host, Routine routine);
void StopRoutine(const RoutineHandle& handle);
void StopAllRoutines(Component* host);

}  // namespace Engine

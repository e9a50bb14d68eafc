/*
 * Starts, suspends, resumes and frees coroutines for host components. An awaiter only records in
 * the promise what the coroutine waits for; the scheduler's walks read that record and call Step
 * once the wait is over. A started coroutine belongs to its RoutineState, which sits both in the
 * scheduler's list and, if it has a host, in the host's linked list. Ending is split in two:
 * Finish marks and unlinks, and Sweep later destroys the frame, so a routine can be stopped while
 * its own code is on the stack.
 */
#include "engine/core/Routine.h"

#include <utility>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Runtime.h"

namespace Engine {

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error("Routine failed: {}", e.what());
  } catch (...) {
    Log::Error("Routine failed with an unknown error");
  }
}

bool Routine::await_suspend(Handle awaiting) {
  RoutineState* parent = awaiting.promise().state;
  // The child takes the parent's host, so stopping that host's routines ends both. Start runs the
  // child up to its first wait before returning, and Release leaves this object empty so that its
  // destructor does not destroy the running frame.
  RoutineHandle child = Runtime::Get().Routines().Start(parent ? parent->host : nullptr, Release());
  if (!child.IsRunning()) return false;  // finished at once: carry on
  awaiting.promise().waitKind = WaitKind::Routine;
  awaiting.promise().waitFor = child.State();
  return true;
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
  h.promise().waitKind = WaitKind::ScaledTime;
  h.promise().waitUntil = Time::GameTime() + seconds;
}

void WaitRealSeconds::await_suspend(Routine::Handle h) const {
  h.promise().waitKind = WaitKind::RealTime;
  h.promise().waitUntil = Time::RealtimeSinceStartup() + seconds;
}

RoutineHandle StartRoutine(Component* host, Routine routine) {
  if (!routine.Valid()) return {};
  if (!Alive(host)) {
    Log::Error("Cannot start a routine: its host is missing");
    return {};
  }
  if (!host->GetGameObject()->ActiveInHierarchy()) {
    Log::Error("Cannot start a routine on {}: the object is inactive", host->GetGameObject()->Name());
    return {};
  }
  return Runtime::Get().Routines().Start(host, routine.Release());
}

void StopRoutine(const RoutineHandle& handle) {
  if (handle.State() && Runtime::Exists()) Runtime::Get().Routines().Stop(handle.State().get());
}

void StopAllRoutines(Component* host) {
  if (Runtime::Exists()) Runtime::Get().Routines().StopAll(host);
}

// ---------------------------------------------------------------- scheduler

RoutineScheduler::~RoutineScheduler() { Clear(); }

// Links the state to the host, the promise and the list before the first Step, since the body may
// at once await a child, stop its host's routines or run to its end.
RoutineHandle RoutineScheduler::Start(Component* host, Routine::Handle coroutine) {
  auto s = std::make_shared<RoutineState>();
  s->coroutine = coroutine;
  s->host = host;
  if (host) {
    s->hostHandle = host->Handle();
    ++host->RoutineCountInternal();
    RoutineState*& head = host->RoutineListInternal();
    s->hostNext = head;
    if (head) head->hostPrev = s.get();
    head = s.get();
  }
  coroutine.promise().state = s.get();
  routines_.push_back(s);
  Step(s);  // runs until its first wait
  return RoutineHandle(s);
}

void RoutineScheduler::Finish(RoutineState& s) {
  // A routine that stops itself comes through here twice, from Stop and again from Step if its
  // body then ends; the host's count must drop only once.
  if (s.done) return;
  s.done = true;
  dirty_ = true;
  // The raw host pointer may dangle after the host is destroyed, so it is followed only while the
  // handle still holds an object. The neighbours are relinked either way.
  const bool hostAlive = s.hostHandle && s.hostHandle->object;
  if (hostAlive) --s.host->RoutineCountInternal();
  if (s.hostPrev) s.hostPrev->hostNext = s.hostNext;
  else if (hostAlive && s.host->RoutineListInternal() == &s) s.host->RoutineListInternal() = s.hostNext;
  if (s.hostNext) s.hostNext->hostPrev = s.hostPrev;
  s.hostPrev = s.hostNext = nullptr;
  // Outside the frame's walks, finished routines are let go once they are half
  // the list, so hosts made and destroyed with no frame in between (a restore)
  // do not pile up coroutine frames. Last: a sweep may free this state.
  ++finished_;
  // With 65 finished, a list of 129 is swept and one of 130 is not.
  if (!walking_ && finished_ > 64 && finished_ * 2 > routines_.size()) Sweep();
}

void RoutineScheduler::Step(const std::shared_ptr<RoutineState>& s) {
  if (s->done) return;
  // While this is set, a nested walk skips the routine and Sweep keeps its frame.
  s->running = true;
  // The old wait is cleared before resuming because the body records its next one during resume;
  // clearing afterwards would erase it.
  s->coroutine.promise().waitKind = WaitKind::None;
  s->coroutine.promise().waitFor.reset();
  s->coroutine.resume();
  s->running = false;
  if (s->coroutine.done()) Finish(*s);
}

void RoutineScheduler::ResumeFrame(double gameTime, double realTime) {
  const size_t n = routines_.size();  // routines started now wait for the next frame
  // Only the outermost walk clears the flag. A nested walk leaves it set, so its Sweep returns at
  // once and the outer indices stay valid.
  const bool outer = !std::exchange(walking_, true);
  for (size_t i = 0; i < n; ++i) {
    // Copied, not referenced: Step may start a routine, and the push can reallocate the list.
    std::shared_ptr<RoutineState> s = routines_[i];
    if (s->done || s->running) continue;
    if (s->hostHandle && !s->hostHandle->object) {
      Finish(*s);
      continue;
    }
    const auto& p = s->coroutine.promise();
    bool ready = false;
    switch (p.waitKind) {
      case WaitKind::None:
      case WaitKind::Frame: ready = true; break;
      case WaitKind::ScaledTime: ready = gameTime >= p.waitUntil; break;
      case WaitKind::RealTime: ready = realTime >= p.waitUntil; break;
      // An awaited child is listed after its parent, so when it ends during this walk the parent
      // resumes on the next one.
      case WaitKind::Routine: ready = !p.waitFor || p.waitFor->done; break;
      case WaitKind::FixedStep: ready = false; break;
    }
    if (ready) Step(s);
  }
  if (outer) walking_ = false;
  Sweep();
}

void RoutineScheduler::ResumeFixedStep() {
  const size_t n = routines_.size();
  const bool outer = !std::exchange(walking_, true);
  for (size_t i = 0; i < n; ++i) {
    std::shared_ptr<RoutineState> s = routines_[i];
    if (s->done || s->running || s->coroutine.promise().waitKind != WaitKind::FixedStep) continue;
    if (s->hostHandle && !s->hostHandle->object) {
      Finish(*s);
      continue;
    }
    Step(s);
  }
  if (outer) walking_ = false;
  Sweep();
}

void RoutineScheduler::Stop(RoutineState* state) {
  if (state) Finish(*state);
}

void RoutineScheduler::StopAll(Component* host) {
  if (!host) return;
  for (RoutineState* s = host->RoutineListInternal(); s;) {
    // Read before Finish, which clears the links and may free the state through a sweep.
    RoutineState* next = s->hostNext;
    Finish(*s);
    s = next;
  }
  host->RoutineListInternal() = nullptr;
}

void RoutineScheduler::Sweep() {
  if (!dirty_ || walking_) return;
  dirty_ = false;
  finished_ = 0;
  size_t w = 0;
  for (size_t r = 0; r < routines_.size(); ++r) {
    auto& s = routines_[r];
    if (s->done && !s->running) {
      if (s->coroutine) s->coroutine.destroy();
      s->coroutine = {};
      continue;
    }
    if (s->done) {  // still on the stack: destroy on a later sweep
      dirty_ = true;
      ++finished_;
    }
    // Survivors move down in their old order, so routines keep resuming in the order they were
    // started.
    routines_[w++] = std::move(s);
  }
  routines_.resize(w);
}

void RoutineScheduler::Clear() {
  // Keeps Finish from sweeping the list while this loop iterates over it.
  walking_ = true;
  for (auto& s : routines_) {
    Finish(*s);  // unlinks it from its host
    if (s->coroutine && !s->running) s->coroutine.destroy();
    s->coroutine = {};
  }
  routines_.clear();
  finished_ = 0;
  dirty_ = false;
  walking_ = false;
}

}  // namespace Engine

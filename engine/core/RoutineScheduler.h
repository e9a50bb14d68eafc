#pragma once
// Internal: the runtime's list of started routines.

#include <memory>
#include <vector>

#include "engine/core/Routine.h"

namespace Engine {

class RoutineScheduler {
 public:
  ~RoutineScheduler();
  RoutineHandle Start(Component* host, Routine::Handle coroutine);
  // Resumes the routines whose wait is over: per frame the frame, time and
  // routine waits; per physics step the physics-step waits.
  void ResumeFrame(double gameTime, double realTime);
  void ResumeFixedStep();
  void Stop(RoutineState* state);
  void StopAll(Component* host);
  void Clear();
  size_t Count() const { return routines_.size(); }

 private:
  void Finish(RoutineState& s);
  void Step(const std::shared_ptr<RoutineState>& s);
  void Sweep();
  std::vector<std::shared_ptr<RoutineState>> routines_;
  size_t finished_ = 0;  // done but still listed
  bool dirty_ = false;
  bool walking_ = false;  // a resume walk goes by index: no sweep meanwhile
};

}  // namespace Engine

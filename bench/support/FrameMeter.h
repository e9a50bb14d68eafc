#pragma once
// What one frame costs the main thread, robust on a busy machine: the
// thread's own CPU time (time the thread was preempted is not counted).

#include <ctime>

namespace BenchSupport {

// Microseconds of CPU time the calling thread has used.
inline double ThreadCpuUs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

}  // namespace BenchSupport

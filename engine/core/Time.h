#pragma once
// Frame time. Game rules use the scaled time (a time scale of 0 pauses);
// platform code and real-time waits use the unscaled and real time.

#include <cstdint>
#include <functional>

namespace Engine {

class Time {
 public:
  // Scaled frame time; inside FixedUpdate the fixed step.
  static float DeltaTime();
  static float UnscaledDeltaTime();
  static float FixedDeltaTime();
  static void SetFixedDeltaTime(float dt);
  static float TimeScale();
  static void SetTimeScale(float scale);
  // Scaled seconds since start-up.
  static double GameTime();
  static double UnscaledTime();
  // Wall-clock seconds since start-up (a test clock when one is set).
  static double RealtimeSinceStartup();
  static int64_t FrameCount();
  static bool InFixedStep();

  // The longest scaled time one frame feeds into fixed steps.
  static constexpr float kMaximumDeltaTime = 0.3333333f;
};

// The time state the runtime advances each frame.
struct TimeState {
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = 0.02f;
  float timeScale = 1;
  double time = 0;
  double unscaledTime = 0;
  double fixedTime = 0;
  float accumulator = 0;
  int64_t frameCount = 0;
  bool inFixedStep = false;
  std::function<double()> realClock;  // seconds; wall clock when empty
};

}  // namespace Engine

#pragma once
// A developer's gauge for long runs: every interval of game time it logs one
// "stats" line with the distance driven, resident memory, object and body
// counts and the wall time of the frames in that interval, and where the
// interval's dearest frame spent its time, system by system.

#include <chrono>

#include "engine/core/DurationHistogram.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameProfile.h"

namespace Rustwind {

class SoakProbe : public Engine::Component {
  RW_COMPONENT(SoakProbe)
 public:
  float Interval = 60;  ///< game seconds between lines

  static void Reflect(Engine::FieldList<SoakProbe>& f) { f.Add("Interval", &SoakProbe::Interval); }

  /// Resident memory of this process (MB), 0 where it cannot be read.
  static double ResidentMegabytes();

 protected:
  void Start() override;
  void Update() override;

 private:
  void Report();

  using Clock = std::chrono::steady_clock;
  Clock::time_point _lastFrame;
  Engine::DurationHistogram _frameMs;
  Engine::FrameProfile::Times _worst{};  ///< the interval's dearest frame, by system
  double _worstMs = -1;
  float _elapsed = 0;
  float _total = 0;
  float _startX = 0;
};

}  // namespace Rustwind

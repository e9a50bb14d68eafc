#pragma once
// The closing line of a headless run, for scripts:
//   summary frames=N time_s=T distance_m=D speed_kmh=V car_fuel=F frame_ms_median=M frame_ms_p99=P
// distance: the player's travel along the road (world X) from where he stood
// after the first frame; speed and fuel: the car he sits in, else 0; frame
// times: the wall time of each frame's work.

#include <string>

#include "engine/core/DurationHistogram.h"

namespace App {

class RunSummary {
 public:
  // After the first frame: the player's place to measure the travel from.
  void MarkStart();
  void AddFrame(double milliseconds) { frameMs_.Add(milliseconds); }
  // The line, read from the game as it is now. Frame times are kept in a
  // histogram, so memory stays the same however long the run; the median and
  // 99th percentile are nearest-rank values within 1 %.
  std::string Line() const;

 private:
  bool started_ = false;
  float startX_ = 0;
  Engine::DurationHistogram frameMs_;
};

}  // namespace App

/*
 * Measures a long run from inside and logs one stats line each time Interval seconds of game time
 * have passed. Start takes the baseline for wall clock and distance, Update adds each frame's wall
 * time and keeps the profile of the slowest frame, and Report combines these with counts taken
 * from the loaded scenes. Frame times and the worst frame cover one interval, while total time and
 * distance run from the start.
 */
#include "game/boot/SoakProbe.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/physics/Rigidbody.h"
#include "game/player/FPSController.h"

namespace Rustwind {

using namespace Engine;

namespace {

float PlayerX() {
  FPSController* player = FPSController::Instance();
  return player ? player->GetTransform()->Position().x : 0.0f;
}

}  // namespace

// Answers 0 when the figure cannot be read, so the stats line is still logged.
double SoakProbe::ResidentMegabytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  long pages = 0, resident = 0;
  const int read = std::fscanf(f, "%ld %ld", &pages, &resident);
  std::fclose(f);
  if (read != 2) return 0;
  // The second statm field counts resident pages: 25600 pages of 4096 bytes give 100 MB.
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void SoakProbe::Start() {
  _lastFrame = Clock::now();
  _startX = PlayerX();
}

void SoakProbe::Update() {
  // Frame to frame wall time: in a headless run that is the whole frame's work.
  const Clock::time_point now = Clock::now();
  _frameMs.Add(std::chrono::duration<double, std::milli>(now - _lastFrame).count());
  _lastFrame = now;
  // The previous whole frame, as the runtime timed it system by system.
  const FrameProfile::Times& last = FrameProfile::Last();
  double total = 0;
  for (double ms : last) total += ms;
  if (total > _worstMs) {
    _worstMs = total;
    _worst = last;
  }
  _elapsed += Time::DeltaTime();
  _total += Time::DeltaTime();
  if (_elapsed < Interval) return;
  Report();
  _elapsed = 0;
  _frameMs.Clear();
  // Below zero, so the first frame of the next interval replaces the old profile even when its
  // total is 0.
  _worstMs = -1;
  _lastFrame = Clock::now();  // the report's own time is not a frame's
}

void SoakProbe::Report() {
  size_t objects = 0;
  for (Scene* scene : Runtime::Get().Scenes().LoadedScenes()) objects += scene->AllObjects().size();
  int bodies = 0, simulated = 0;
  for (Rigidbody* body : FindObjectsOfType<Rigidbody>()) {
    ++bodies;
    if (!body->IsKinematic()) ++simulated;
  }
  std::string worst;
  for (size_t i = 0; i < _worst.size(); ++i) worst += fmt::format(" worst_{}_ms={:.4f}", FrameProfile::kNames[i], _worst[i]);
  Log::Info(
      fmt::format("stats t_s={:.0f} distance_m={:.0f} rss_mb={:.2f} objects={} bodies={} simulated={} frames={} "
                  "frame_ms_median={:.4f} frame_ms_p99={:.4f} frame_ms_p999={:.4f} frame_ms_max={:.4f}{}",
                  _total, PlayerX() - _startX, ResidentMegabytes(), objects, bodies, simulated, _frameMs.Count(),
                  _frameMs.Quantile(0.5), _frameMs.Quantile(0.99), _frameMs.Quantile(0.999), _frameMs.Max(), worst));
}

}  // namespace Rustwind

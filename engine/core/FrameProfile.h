#pragma once
// Where a frame's time went, by system, for long-run gauges: the runtime
// times its physics steps, start-up of new components, updates, render
// preparation and end-of-frame destruction; game systems nested in the
// update (streaming, saving) time themselves with a Scope and are taken out
// of the update's share. Last() holds the previous whole frame.

#include <array>
#include <chrono>

namespace Engine::FrameProfile {

enum class Part { Physics, Starts, Update, Streaming, Save, Render, Destroy, Count };
inline constexpr std::array<const char*, static_cast<int>(Part::Count)> kNames = {
    "physics", "starts", "game_update", "streaming", "save", "render_prep", "destroy"};

using Times = std::array<double, static_cast<int>(Part::Count)>;  ///< milliseconds

// Adds to the running frame's share of a part.
void Add(Part part, double ms);
// Closes the running frame: its shares become Last() (called by the runtime).
void EndFrame();
const Times& Last();

using Clock = std::chrono::steady_clock;
inline double Ms(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// Times its own lifetime into a part.
class Scope {
 public:
  explicit Scope(Part part) : _part(part), _start(Clock::now()) {}
  ~Scope() { Add(_part, Ms(_start)); }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  Part _part;
  Clock::time_point _start;
};

}  // namespace Engine::FrameProfile

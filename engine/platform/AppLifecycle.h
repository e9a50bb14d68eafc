#pragma once
// The app's trips to the background and back, as the platform reports them:
// a phone's app events, the browser page hidden or shown, a desktop window
// minimized or restored. Going away saves the session at once (the app may be
// killed there without a quit event) and pauses game time and every sound;
// coming back resumes them, and the first frame after steps a normal frame
// time rather than the time spent away. Being terminated saves too.

#include <functional>

union SDL_Event;

namespace Engine {

// What a save asked for by the platform came to.
enum class LifecycleSave {
  Saved,    // written to disk
  Skipped,  // nothing to save (no game under way, or the player is dead)
  Failed,   // tried, and the file was not written
};

class AppLifecycle {
 public:
  using SaveFn = std::function<LifecycleSave()>;
  explicit AppLifecycle(SaveFn save) : save_(std::move(save)) {}

  // Acts on the lifecycle events among the platform's; true when `e` was one.
  bool ProcessEvent(const SDL_Event& e);

  void EnterBackground(const char* why);
  void EnterForeground(const char* why);
  void Terminating();

  bool InBackground() const { return background_; }

  // The frame time to step: `normal` for the first frame after coming back,
  // `measured` otherwise.
  float FrameTime(float measured, float normal);

 private:
  void SaveNow(const char* why);
  static void PauseSound(bool paused);

  SaveFn save_;
  bool background_ = false;
  bool resumed_ = false;
  float scaleBefore_ = 1;
};

}  // namespace Engine

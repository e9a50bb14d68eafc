/*
 * Turns SDL's app and window events into two transitions, guarded by background_ so that repeated
 * or unmatched events change nothing. Leaving saves, then stops time and sound; returning undoes
 * both and sets resumed_, which the next FrameTime call consumes.
 */
#include "engine/platform/AppLifecycle.h"

#include <SDL.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace Engine {

namespace {
// The browser's window is the page: hidden is another tab or the browser away.
#ifdef __EMSCRIPTEN__
constexpr const char* kHidden = "page hidden";
constexpr const char* kShown = "page shown";
#else
constexpr const char* kHidden = "window hidden";
constexpr const char* kShown = "window shown";
#endif
}  // namespace

bool AppLifecycle::ProcessEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND: EnterBackground("the app went to the background"); return true;
    case SDL_APP_DIDENTERFOREGROUND: EnterForeground("the app came back"); return true;
    case SDL_APP_TERMINATING: Terminating(); return true;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED: EnterBackground("window minimized"); return true;
        case SDL_WINDOWEVENT_HIDDEN: EnterBackground(kHidden); return true;
        case SDL_WINDOWEVENT_RESTORED: EnterForeground("window restored"); return true;
        case SDL_WINDOWEVENT_SHOWN: EnterForeground(kShown); return true;
        default: return false;
      }
    default: return false;
  }
}

void AppLifecycle::EnterBackground(const char* why) {
  // A phone sends "will" then "did"; the first one does the work.
  if (background_) return;
  // Set once per trip: a second pass would store the already zeroed time scale, and the game would
  // stay frozen after coming back.
  background_ = true;
  SaveNow(why);
  if (Runtime::Exists()) {
    // Keeps the game's own scale, so slow motion at 0.5 returns as 0.5 and a paused game stays
    // paused.
    scaleBefore_ = Time::TimeScale();
    Time::SetTimeScale(0);
  }
  PauseSound(true);
}

void AppLifecycle::EnterForeground(const char* why) {
  if (!background_) return;  // a window shown at start, restored from maximized
  background_ = false;
  resumed_ = true;
  if (Runtime::Exists()) Time::SetTimeScale(scaleBefore_);
  PauseSound(false);
  Log::Info("{}: the game resumes", why);
}

void AppLifecycle::Terminating() { SaveNow("the app is terminating"); }

// After 30 s away, measured may be 30 while normal is 0.016; the first call returns 0.016 and
// clears the flag, the next returns measured again.
float AppLifecycle::FrameTime(float measured, float normal) {
  if (!resumed_) return measured;
  resumed_ = false;
  return normal;
}

void AppLifecycle::SaveNow(const char* why) {
  // An empty save function counts as Skipped, so none needs to be supplied.
  switch (save_ ? save_() : LifecycleSave::Skipped) {
    case LifecycleSave::Saved: Log::Info("{}: session saved", why); break;
    case LifecycleSave::Skipped: Log::Info("{}: nothing to save", why); break;
    case LifecycleSave::Failed: Log::Error("{}: the session could not be saved", why); break;
  }
}

void AppLifecycle::PauseSound(bool paused) {
  if (!Runtime::Exists()) return;
  if (AudioSystem* audio = Runtime::Get().FindService<AudioSystem>()) audio->SetPaused(paused);
}

}  // namespace Engine

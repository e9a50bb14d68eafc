// The app's trips to the background and back, and the phone's Back key, on
// the real game scene: the platform's SDL events go to the lifecycle handler
// and the input service as the game's event loop hands them over.

#include <SDL.h>

#include <filesystem>

#include "engine/audio/AudioSystem.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/AppLifecycle.h"
#include "game/persistence/SaveFile.h"
#include "game/persistence/SaveWriter.h"
#include "game/session/SaveManager.h"
#include "game/ui/PauseUI.h"
#include "tests/ui_game/UiGameRun.h"

namespace {

using namespace UiGame;

// The game's save on a lifecycle event: the session if there is one, waited
// for, and the outcome as the file came out.
LifecycleSave SaveSession() {
  if (!SaveManager::SaveOnQuit()) return LifecycleSave::Skipped;
  DunePluginAndroid::WaitForSaves();
  return YG::SaveWriter::Instance().Failing() ? LifecycleSave::Failed : LifecycleSave::Saved;
}

SDL_Event AppEvent(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}
SDL_Event WindowEvent(Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  return e;
}
SDL_Event KeyEvent(SDL_Scancode key, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = key;
  return e;
}

struct LifecycleRun : UiGameRun {
  AppLifecycle lifecycle{&SaveSession};
  FPSController* player = nullptr;
  LifecycleRun() {
    std::filesystem::remove(DunePluginAndroid::FilePath());
    Load(1);
    Frames(10);
    player = Player();
  }
  void Send(const SDL_Event& e) {
    lifecycle.ProcessEvent(e);
    Input().ProcessSdlEvent(e);
  }
  static YG::SavesYG Saved() { return YG::SaveFile::Load(DunePluginAndroid::FilePath()).data; }
  int SavedLines() const {
    int n = 0;
    for (auto& line : log.Lines()) n += line.text.ends_with(": session saved");
    return n;
  }
};

TEST(AppLifecycle, BackgroundSavesAtOncePausesAndResumesWithANormalStep) {
  // The phone's pair of events, the browser's hidden page, the minimized window.
  struct Case {
    const char* name;
    SDL_Event away, back;
  } cases[] = {
      {"phone", AppEvent(SDL_APP_WILLENTERBACKGROUND), AppEvent(SDL_APP_DIDENTERFOREGROUND)},
      {"page", WindowEvent(SDL_WINDOWEVENT_HIDDEN), WindowEvent(SDL_WINDOWEVENT_SHOWN)},
      {"window", WindowEvent(SDL_WINDOWEVENT_MINIMIZED), WindowEvent(SDL_WINDOWEVENT_RESTORED)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LifecycleRun run;
    ASSERT_TRUE(run.started && run.player);
    AudioSystem& audio = run.runtime.Service<AudioSystem>();
    run.player->SetFood(42.5f);
    run.Send(c.away);
    if (c.away.type == SDL_APP_WILLENTERBACKGROUND) run.Send(AppEvent(SDL_APP_DIDENTERBACKGROUND));
    // Written before any further frame, with the state of that moment; once only.
    EXPECT_FLOAT_EQ(run.Saved().Session.CharacterObject.Food, 42.5f);
    EXPECT_EQ(run.SavedLines(), 1) << run.Problems();
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    EXPECT_TRUE(audio.Paused());
    const float food = run.player->Food();
    run.Frames(30);
    EXPECT_EQ(run.player->Food(), food) << "game time stands still away";

    run.Send(c.back);
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_FALSE(audio.Paused());
    // Ten minutes away: the first frame back steps one normal frame, the next the measured time.
    const float first = run.lifecycle.FrameTime(600.0f, E2E::kDt);
    EXPECT_EQ(first, E2E::kDt);
    run.runtime.Tick(first);
    EXPECT_LT(run.player->Food(), food);
    EXPECT_GT(run.player->Food(), food - 0.1f);
    EXPECT_EQ(run.lifecycle.FrameTime(0.02f, E2E::kDt), 0.02f);
    EXPECT_EQ(run.Errors(), 0) << run.Problems();
  }
}

TEST(AppLifecycle, PausedMenuStaysPausedAndTerminatingSaves) {
  LifecycleRun run;
  ASSERT_TRUE(run.started && run.player);
  run.Press(KeyCode::Escape);
  ASSERT_TRUE(PauseUI::Instance()->IsPause());
  run.Send(AppEvent(SDL_APP_WILLENTERBACKGROUND));
  run.Send(AppEvent(SDL_APP_DIDENTERFOREGROUND));
  EXPECT_EQ(Time::TimeScale(), 0.0f) << "coming back does not run time under the open menu";

  run.player->SetFood(17.0f);
  run.Send(AppEvent(SDL_APP_TERMINATING));
  EXPECT_FLOAT_EQ(run.Saved().Session.CharacterObject.Food, 17.0f);
}

TEST(AppLifecycle, ADeadOrAbsentSessionIsNotSaved) {
  LifecycleRun run;
  ASSERT_TRUE(run.started && run.player);
  run.player->SetFood(33.0f);
  run.lifecycle.Terminating();
  run.player->SetFood(5.0f);
  run.player->SetHealth(0);
  run.Frames(1);
  run.Send(AppEvent(SDL_APP_WILLENTERBACKGROUND));
  EXPECT_FLOAT_EQ(run.Saved().Session.CharacterObject.Food, 33.0f) << "the save before death stays";
  EXPECT_EQ(run.log.Count(LogLevel::Info, "the app went to the background: nothing to save"), 1);

  run.Load(0);  // the main menu: no session under way
  run.Send(AppEvent(SDL_APP_TERMINATING));
  EXPECT_EQ(run.log.Count(LogLevel::Info, "the app is terminating: nothing to save"), 1);
}

TEST(AppLifecycle, BackAndEscapeOpenAndCloseThePauseMenu) {
  for (SDL_Scancode key : {SDL_SCANCODE_AC_BACK, SDL_SCANCODE_ESCAPE}) {
    SCOPED_TRACE(SDL_GetScancodeName(key));
    LifecycleRun run;
    ASSERT_TRUE(run.started);
    PauseUI* pause = PauseUI::Instance();
    for (bool open : {true, false, true}) {
      run.Send(KeyEvent(key, true));
      run.Frames(1);
      run.Send(KeyEvent(key, false));
      run.Frames(1);
      EXPECT_EQ(pause->IsPause(), open);
      EXPECT_EQ(Time::TimeScale(), open ? 0.0f : 1.0f);
    }
  }
}

}  // namespace

// rustwind: the game's executable. Windowed by default; `--headless` runs the
// same frames without window or sound.

#include <SDL.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <optional>
#include <thread>
#include <vector>

#include "app/QuitSignal.h"
#include "app/RunSummary.h"
#include "app/ShowcaseUi.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/platform/AppLifecycle.h"
#include "engine/platform/PlatformStorage.h"
#include "engine/platform/SdlContentSource.h"
#include "engine/devtools/DevConsole.h"
#ifndef __EMSCRIPTEN__
#include "engine/devtools/DevOverlay.h"
#endif
#include "engine/input/InputScript.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sky.h"
#include "engine/render/Window.h"
#include "engine/render/showcase/Showcase.h"
#include "game/boot/GameBoot.h"
#include "game/persistence/SaveWriter.h"
#include "game/platform/PlatformIntegration.h"
#include "game/session/SaveManager.h"
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

namespace {

constexpr int kShowcaseScene = 100;
constexpr int kMenuScene = 0;

struct AppOptions {
  bool headless = false;
  int frames = 0;  // 0: run until the window closes
  float dt = 1.0f / 60.0f;
  uint64_t seed = 0;
  std::string dataDir;
  std::string screenshot;
  std::string scene;
  std::vector<std::string> console;
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool noVsync = false;
  bool offscreen = false;  // render with SDL's offscreen driver, no window shown
  bool gles = false;       // the phone's OpenGL ES 3.0 context instead of desktop GL
  int maxFps = 0;
  int props = 60;
  std::string platform;     // "android" tries the phone's platform layer on a desktop
  std::string inputScript;  // recorded input to play back
  bool newGame = false;       // the main menu's "new game", without the menu
  bool continueGame = false;  // the main menu's "continue", without the menu
};

// Values the parser accepts but a run cannot use: exit code 2 with the reason.
// A frame time must be a positive finite number (0 stalls time, inf and nan
// break every position), and the input script must be a file.
std::optional<int> CheckOptions(const AppOptions& o) {
  auto refuse = [](const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return std::optional<int>(2);
  };
  if (!std::isfinite(o.dt) || o.dt <= 0.0f)
    return refuse(fmt::format("--dt {}: the frame time must be a positive number of seconds", o.dt));
  if (o.frames < 0) return refuse(fmt::format("--frames {}: the frame count cannot be negative", o.frames));
  std::error_code ec;
  if (!o.inputScript.empty() && std::filesystem::is_directory(o.inputScript, ec))
    return refuse(fmt::format("--input-script {}: is a folder, not a script file", o.inputScript));
  return std::nullopt;
}

// Parses the command line; returns an exit code when the app should stop at once.
std::optional<int> ParseOptions(int argc, char** argv, AppOptions& o) {
  CLI::App app{"Rustwind"};
  app.add_flag("--headless", o.headless, "Run without window or sound");
  app.add_option("--frames", o.frames, "Frames to run, then exit");
  app.add_option("--dt", o.dt, "Seconds per frame (headless and screenshots)");
  app.add_option("--seed", o.seed, "Random seed");
  app.add_option("--data-dir", o.dataDir, "Data folder");
  app.add_option("--screenshot", o.screenshot, "Write the last frame as a PNG and exit");
  app.add_option("--scene", o.scene, "Scene to open (showcase, or a build index)");
  app.add_option("--console", o.console, "Console command to run after the first frame");
  app.add_option("--width", o.width, "Window width");
  app.add_option("--height", o.height, "Window height");
  app.add_flag("--fullscreen", o.fullscreen, "Start in full screen");
  app.add_flag("--no-vsync", o.noVsync, "Do not wait for the display");
  app.add_flag("--offscreen", o.offscreen, "Render without a display or a visible window");
  app.add_flag("--gles", o.gles, "Render through OpenGL ES 3.0, as on a phone");
  app.add_option("--max-fps", o.maxFps, "Frame limit (0: none)");
  app.add_option("--props", o.props, "Roadside props in the showcase");
  app.add_option("--platform", o.platform, "Platform layer: desktop (default) or android");
  app.add_option("--input-script", o.inputScript, "Play recorded input from a file");
  auto* newGame = app.add_flag("--new-game", o.newGame, "Start a new game (the main menu's button)");
  auto* cont = app.add_flag("--continue", o.continueGame, "Continue the saved session (the main menu's button)");
  auto* scene = app.get_option("--scene");
  newGame->excludes(cont)->excludes(scene);
  cont->excludes(scene);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  if (auto rc = CheckOptions(o)) return rc;
  if (!o.screenshot.empty() && o.frames <= 0) o.frames = 1;
  return std::nullopt;
}

// Every scene the app can open, by build index: the game's (0 menu, 1 game) and
// the showcase. False when the game's scenes cannot be read and the showcase
// was not asked for: the error names every place the content was sought.
bool RegisterScenes(Engine::SceneManager& scenes, const AppOptions& o) {
  const bool game = Rustwind::GameBoot::Start(Engine::Runtime::Get());
  Engine::ShowcaseOptions showcase;
  showcase.props = o.props;
  scenes.Register(kShowcaseScene, "Showcase", [showcase](Engine::Scene& s) {
    Engine::BuildShowcase(s, showcase);
    App::BuildShowcaseUi(s);
  });
  if (game) return true;
  const auto& assets = Engine::AssetDatabase::Get();
  std::error_code ec;
  const std::string text = fmt::format(
      "the game's scenes could not be read from {}; looked in: {}. Set RW_ASSETS to the game's assets folder",
      std::filesystem::absolute(assets.FullPath("scenes/build.json"), ec).string(), assets.RootSearch());
  if (o.scene == "showcase") {
    Engine::Log::Warning(text);
    return true;
  }
  Engine::Log::Error(text);
  return false;
}

// --new-game and --continue press the main menu's buttons: the menu scene
// loads, then its save manager starts the game scene the way the button does.
bool StartFromMenu(Engine::SceneManager& scenes, const AppOptions& o) {
  scenes.LoadScene(kMenuScene);
  Rustwind::SaveManager* manager = Rustwind::SaveManager::Instance();
  if (!manager) {
    Engine::Log::Error("the main menu has no save manager: cannot {}", o.continueGame ? "continue" : "start a new game");
    return false;
  }
  if (o.continueGame) manager->LoadCont();
  else manager->LoadNewGame();
  const Engine::Scene* active = scenes.ActiveScene();
  if (!active || active->BuildIndex() != Rustwind::SaveManager::kGameScene) {
    Engine::Log::Error("the game scene did not load");
    return false;
  }
  Engine::Log::Info("scene {} (build index {}) loaded{}", active->Name(), active->BuildIndex(),
                    o.continueGame ? ", session continued" : ", new game");
  return true;
}

// Loads the asked scene (the main menu by default); false, logged, when there is no such scene.
bool LoadFirstScene(Engine::SceneManager& scenes, const AppOptions& o) {
  if (o.newGame || o.continueGame) return StartFromMenu(scenes, o);
  int index = kMenuScene;
  if (o.scene == "showcase") {
    index = kShowcaseScene;
  } else if (!o.scene.empty()) {
    size_t used = 0;
    try {
      index = std::stoi(o.scene, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    if (used != o.scene.size()) {
      Engine::Log::Error("unknown scene: {} (showcase, or a build index)", o.scene);
      return false;
    }
  }
  if (!scenes.HasScene(index)) {
    Engine::Log::Error("unknown scene: {}", o.scene.empty() ? std::to_string(index) : o.scene);
    return false;
  }
  scenes.LoadScene(index);
  if (const Engine::Scene* active = scenes.ActiveScene())
    Engine::Log::Info("scene {} (build index {}) loaded", active->Name(), index);
  return true;
}

// Console commands of the engine itself; the game adds its own.
void RegisterEngineCommands(Engine::DevConsole& console) {
  console.Register("time", "sets the hour of the day (0-24), or moves to it: time 21 [seconds]",
                   [](std::string_view arg) {
                     float hour = 0, seconds = 0;
                     if (std::sscanf(std::string(arg).c_str(), "%f %f", &hour, &seconds) < 1)
                       throw std::invalid_argument("time needs an hour");
                     Engine::Runtime::Get().Service<Engine::Sky>().TransitionTo(hour, seconds);
                   });
}

// Starts playing the recorded input; its console lines go to the console.
bool StartInputScript(const AppOptions& o) {
  if (o.inputScript.empty()) return true;
  Engine::InputScript script;
  std::string error;
  if (!Engine::InputScript::LoadFile(o.inputScript, script, error)) {
    Engine::Log::Error("input script {}: {}", o.inputScript, error);
    return false;
  }
  Engine::Runtime::Get().Service<Engine::InputScriptPlayer>().Play(std::move(script), [](const std::string& line) {
    Engine::Runtime::Get().Service<Engine::DevConsole>().Execute(line);
  });
  return true;
}

void RunConsoleCommands(const AppOptions& o) {
  auto& console = Engine::Runtime::Get().Service<Engine::DevConsole>();
  for (auto& line : o.console) console.Execute(line);
}

// Exit code of a run whose quit save did not reach the disk.
constexpr int kQuitSaveFailed = 3;
constexpr float kMaxFrameTime = 0.1f;  // seconds of game time one windowed frame may take

// Saves the session now, if one is under way and the player lives, and waits
// for the file: the outcome is what reached the disk.
Engine::LifecycleSave SaveSessionNow() {
  YG::SaveWriter& writer = YG::SaveWriter::Instance();
  writer.Wait();  // an earlier save's failure is not this one's
  const uint64_t failedBefore = writer.GetStats().failed;
  if (!Rustwind::SaveManager::SaveOnQuit()) return Engine::LifecycleSave::Skipped;
  writer.Wait();
  return writer.GetStats().failed > failedBefore ? Engine::LifecycleSave::Failed : Engine::LifecycleSave::Saved;
}

// The end of a run, however it comes (closed window, --frames reached, a quit
// signal): the session is saved first when the game scene is loaded, and the
// line says whether the file was written. False when that save failed.
bool SaveBeforeQuit() {
  const char* why = App::QuitSignal() == SIGTERM  ? " (SIGTERM)"
                    : App::QuitSignal() == SIGINT ? " (SIGINT)"
                                                  : "";
  switch (SaveSessionNow()) {
    case Engine::LifecycleSave::Skipped:
      if (*why) Engine::Log::Info("quit{}", why);
      return true;
    case Engine::LifecycleSave::Failed: Engine::Log::Error("quit{}: the session could not be saved", why); return false;
    case Engine::LifecycleSave::Saved: break;
  }
  Engine::Log::Info("quit{}: session saved", why);
  return true;
}

// Runs the frames without window or sound and ends with the summary line on stdout.
int RunHeadless(const AppOptions& o) {
  // Line by line, so a run killed from outside leaves its whole log to the script that reads it.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (o.gles) Engine::Log::Warning("--gles has no effect on a headless run: nothing is rendered");
  Engine::AudioSystem::SetDeviceEnabled(false);
  Engine::Runtime runtime;
  RegisterEngineCommands(runtime.Service<Engine::DevConsole>());
  if (!RegisterScenes(runtime.Scenes(), o)) return 1;
  if (!LoadFirstScene(runtime.Scenes(), o)) return 2;
  if (!StartInputScript(o)) return 2;
  using Clock = std::chrono::steady_clock;
  App::RunSummary summary;
  for (int i = 0; i < o.frames && !App::QuitRequested(); ++i) {
    const auto start = Clock::now();
    runtime.Tick(o.dt);
    if (i == 0) summary.MarkStart();
    if (i == 0) RunConsoleCommands(o);
    summary.AddFrame(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    // --max-fps paces a headless run too: with --dt 1/N it plays at real speed.
    if (o.maxFps > 0)
      std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                std::chrono::duration<double>(1.0 / o.maxFps)));
  }
  const bool saved = SaveBeforeQuit();
  std::printf("%s\n", summary.Line().c_str());
  std::fflush(stdout);
  return saved ? 0 : kQuitSaveFailed;
}

#ifdef __EMSCRIPTEN__
// The browser build leaves the developer overlay out.
struct NoOverlay {
  bool Init(Engine::Window*) { return false; }
  bool ProcessEvent(const SDL_Event&) { return false; }
  void SetVisible(bool) {}
  void Draw() {}
  void Shutdown() {}
};
using Overlay = NoOverlay;
#else
using Overlay = Engine::DevOverlay;
#endif

// The windowed game as one frame function that the platform calls: the
// desktop's loop below, the browser's main loop there. Members are destroyed
// in reverse: the runtime first, the window (and its GL context) last.
class WindowedGame {
 public:
  explicit WindowedGame(const AppOptions& o) : o_(o) {}

  // Opens the window and the first scene; false (with ExitCode set) when the run cannot start.
  bool Start() {
    Engine::WindowOptions wo;
    wo.width = o_.width;
    wo.height = o_.height;
    wo.fullscreen = o_.fullscreen;
    wo.vsync = !o_.noVsync && o_.screenshot.empty();
    // Without a display only a screenshot run (which ends on its own) falls back
    // to offscreen rendering; a plain run would play unseen and never stop.
    wo.offscreen = o_.offscreen;
    wo.offscreenFallback = !o_.screenshot.empty();
    wo.gles = o_.gles;
#ifdef __EMSCRIPTEN__
    wo.gles = true;  // WebGL 2 is GL ES 3.0
#endif
    if (!window_.Open(wo)) {
      if (window_.NoDisplay())
        Engine::Log::Error(
            "no display found ({}): run with --headless, or under xvfb-run, or with --offscreen to render unseen",
            window_.NoDisplayReason());
      rc_ = 1;
      return false;
    }
    runtime_.emplace();
    auto& renderer = runtime_->Service<Engine::Renderer>();
    if (!renderer.Attach(&window_)) {
      rc_ = 1;
      runtime_.reset();
      return false;
    }
    attached_ = true;
    if (overlay_.Init(&window_)) renderer.SetDebugDrawHook([this] { overlay_.Draw(); });
    App::ConnectUiToRenderer(renderer);
    RegisterEngineCommands(runtime_->Service<Engine::DevConsole>());
    runtime_->Service<Engine::DevConsole>().Register(
        "devtools", "shows (on) or hides (off) the developer overlay",
        [this](std::string_view arg) { overlay_.SetVisible(arg != "off"); });
    runtime_->Service<Engine::InputSystem>().SetScreenSize(window_.Width(), window_.Height());
    if (!RegisterScenes(runtime_->Scenes(), o_)) rc_ = 1;
    else if (!LoadFirstScene(runtime_->Scenes(), o_)) rc_ = 2;
    else if (!StartInputScript(o_)) rc_ = 2;
    started_ = rc_ == 0;
#ifdef __EMSCRIPTEN__
    if (started_) SDL_AddEventWatch(&WindowedGame::LifecycleWatch, this);
    emscripten_set_webglcontextlost_callback("#canvas", this, true, &WindowedGame::OnContextLost);
    emscripten_set_webglcontextrestored_callback("#canvas", this, true, &WindowedGame::OnContextRestored);
#endif
    last_ = Clock::now();
    return started_;
  }

  // One frame: events, the game's tick, the screenshot of the last frame, the
  // swap. False when the run is over (window closed, quit asked, --frames reached).
  bool Frame() {
    if (!started_ || App::QuitRequested() || (o_.frames > 0 && frame_ >= o_.frames)) return false;
    SDL_Event e;
    bool running = true;
    auto& input = runtime_->Service<Engine::InputSystem>();
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) running = false;
      if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) window_.ToggleFullscreen();
      lifecycle_.ProcessEvent(e);
      if (overlay_.ProcessEvent(e)) continue;
      input.ProcessSdlEvent(e);
    }
    if (!running) return false;
    input.SetScreenSize(window_.Width(), window_.Height());
    const auto now = Clock::now();
    float dt = std::chrono::duration<float>(now - last_).count();
    last_ = now;
    dt = lifecycle_.FrameTime(dt, o_.dt);    // back from the background: not the time away
    if (!o_.screenshot.empty()) dt = o_.dt;  // screenshots are deterministic
    // Below 10 fps the game slows down rather than taking longer steps: at the
    // start the road streams in a segment a frame, and a frame of a quarter
    // second let the starting car fall through its cell before it arrived.
    runtime_->Tick(std::min(dt, kMaxFrameTime));
    if (frame_ == 0) RunConsoleCommands(o_);
    const bool lastFrame = o_.frames > 0 && frame_ + 1 == o_.frames;
    if (lastFrame && !o_.screenshot.empty()) {
      if (!Engine::WritePng(o_.screenshot, window_.Width(), window_.Height(), window_.ReadPixels())) {
        Engine::Log::Error("cannot write screenshot {}", o_.screenshot);
        rc_ = 1;
      } else {
        Engine::Log::Info("screenshot {} ({}x{}, {} draw calls)", o_.screenshot, window_.Width(), window_.Height(),
                          runtime_->Service<Engine::Renderer>().Stats().drawCalls);
      }
    }
    window_.SwapBuffers();
    ++frame_;
#ifndef __EMSCRIPTEN__  // the browser paces its own loop
    if (o_.maxFps > 0) {
      const auto target =
          now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / o_.maxFps));
      std::this_thread::sleep_until(target);
    }
#endif
    return true;
  }

  // The end of the run: the session saved, the overlay and renderer shut down in order.
  int Finish() {
    if (started_ && !SaveBeforeQuit() && rc_ == 0) rc_ = kQuitSaveFailed;
    started_ = false;
    overlay_.Shutdown();
    if (attached_) runtime_->Service<Engine::Renderer>().Detach();
    attached_ = false;
    runtime_.reset();
    return rc_;
  }

  int ExitCode() const { return rc_; }

#ifdef __EMSCRIPTEN__
  // The page hidden (another tab, the browser in the background): the session
  // is saved at once, as the tab may be closed without a quit event. A hidden
  // page runs no frames, so this runs from SDL's event watch, as the event comes.
  // A lost WebGL context (the GPU reset, the browser reclaiming memory): the
  // game plays on undrawn, and once the context is back the renderer builds
  // its shaders, buffers and textures anew (meshes upload again as drawn).
  static EM_BOOL OnContextLost(int, const void*, void* self) {
    Engine::Log::Warning("[Window] the WebGL context is lost; drawing stops until it is restored");
    static_cast<WindowedGame*>(self)->runtime_->Service<Engine::Renderer>().Detach();
    return EM_TRUE;
  }
  static EM_BOOL OnContextRestored(int, const void*, void* self) {
    auto* game = static_cast<WindowedGame*>(self);
    if (game->runtime_->Service<Engine::Renderer>().Attach(&game->window_))
      Engine::Log::Info("[Window] the WebGL context is restored; the renderer is rebuilt");
    else
      Engine::Log::Error("[Window] the WebGL context is restored but the renderer cannot be rebuilt");
    return EM_TRUE;
  }

  static int LifecycleWatch(void* self, SDL_Event* e) {
    static_cast<WindowedGame*>(self)->lifecycle_.ProcessEvent(*e);
    return 0;
  }
#endif

 private:
  using Clock = std::chrono::steady_clock;
  const AppOptions o_;
  Engine::Window window_;  // outlives the runtime, so GL objects die with a live context
  Overlay overlay_;
  Engine::AppLifecycle lifecycle_{&SaveSessionNow};
  std::optional<Engine::Runtime> runtime_;
  Clock::time_point last_{};
  int frame_ = 0;
  int rc_ = 0;
  bool started_ = false;
  bool attached_ = false;
};

}  // namespace

#ifdef __EMSCRIPTEN__
// The page's way into the game's console (the browser build has no overlay to type in).
extern "C" EMSCRIPTEN_KEEPALIVE void rw_console_execute(const char* line) {
  if (line && Engine::Runtime::Exists()) Engine::Runtime::Get().Service<Engine::DevConsole>().Execute(line);
}
#endif

namespace {

int RunWindowed(const AppOptions& o) {
#ifdef __EMSCRIPTEN__
  // The browser owns the loop: main returns to it and the game lives on the heap.
  // The game starts once the stored data folder has arrived, so the menu sees the save.
  static WindowedGame* game = nullptr;
  static bool started = false;
  game = new WindowedGame(o);
  emscripten_set_main_loop(
      [] {
        if (!started) {
          if (!Engine::Platform::PlatformDataFolderReady()) return;
          started = true;
          if (!game->Start()) {
            game->Finish();
            emscripten_cancel_main_loop();
          }
          return;
        }
        if (game->Frame()) return;
        game->Finish();
        YG::SaveWriter::Instance().Wait();
        emscripten_cancel_main_loop();
      },
      0, false);
  return 0;
#else
  WindowedGame game(o);
  if (game.Start())
    while (game.Frame()) {
    }
  return game.Finish();
#endif
}

}  // namespace

int main(int argc, char** argv) {
  AppOptions o;
  if (auto rc = ParseOptions(argc, argv, o)) return *rc;
  Engine::Platform::ChoosePlatformDataFolder();
#ifdef __ANDROID__
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");  // Back opens the pause menu, not the exit
  Engine::Content::Install(std::make_shared<Engine::SdlContentSource>(""));  // the APK's assets
#endif
  if (!o.dataDir.empty()) Engine::Paths::SetDataFolder(o.dataDir);
  if (!o.platform.empty() && !Rustwind::PlatformIntegration::SetPlatformOverride(o.platform)) {
    std::fprintf(stderr, "unknown platform: %s (desktop or android)\n", o.platform.c_str());
    return 2;
  }
  Engine::Random::InitState(o.seed);
  App::InstallQuitSignals();
  const int rc = o.headless ? RunHeadless(o) : RunWindowed(o);
  YG::SaveWriter::Instance().Wait();  // the last save reaches the disk before the process ends
  return rc;
}

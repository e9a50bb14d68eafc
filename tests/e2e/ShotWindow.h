#pragma once
// Screenshots from an end-to-end run: a window to draw into only when
// RW_SHOTS_DIR names a folder (under a display, e.g. xvfb-run). Declare it
// before the GameRun so it outlives the runtime and GL objects go while its
// context lives.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/ShowcaseUi.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "tests/e2e/GameRun.h"

namespace E2E {

struct ShotWindow {
  std::string dir;
  std::unique_ptr<Window> window;

  ShotWindow() {
    const char* d = std::getenv("RW_SHOTS_DIR");
    if (!d || !*d) return;
    dir = d;
    window = std::make_unique<Window>();
    WindowOptions o;
    o.vsync = false;
    if (!window->Open(o)) window.reset();
  }

  // Draws the next frame into <RW_SHOTS_DIR>/<name>.png; nothing without the
  // variable. From the first shot on every frame is drawn (detached and
  // attached again, the renderer would have lost its meshes).
  void Shot(GameRun& game, const std::string& name) {
    if (!window) return;
    auto& renderer = game.runtime.Service<Renderer>();
    if (!renderer.IsAttached()) {
      ASSERT_TRUE(renderer.Attach(window.get()));
      App::ConnectUiToRenderer(renderer);
    }
    game.Frames(1);
    const std::string path = dir + "/" + name + ".png";
    EXPECT_TRUE(WritePng(path, window->Width(), window->Height(), window->ReadPixels())) << path;
    window->SwapBuffers();
  }
};

}  // namespace E2E

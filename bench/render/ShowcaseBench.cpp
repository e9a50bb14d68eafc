// Frame cost of the showcase road with many roadside props: the CPU side
// (collecting and batching) plus the GPU (software GL here), finished each frame.
// Run under a display (xvfb-run) or without one (offscreen driver).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/render/showcase/Showcase.h"

namespace {

void ShowcaseFrame(benchmark::State& state, bool shadows) {
  Engine::Log::SetConsoleEnabled(false);
  Engine::Window window;
  Engine::WindowOptions wo;
  wo.vsync = false;
  if (!window.Open(wo)) {
    state.SkipWithError("no GL window");
    return;
  }
  {
    Engine::Runtime runtime;
    auto& renderer = runtime.Service<Engine::Renderer>();
    if (!renderer.Attach(&window)) {
      state.SkipWithError("renderer did not start");
      return;
    }
    renderer.SetShadowsEnabled(shadows);
    Engine::ShowcaseOptions o;
    o.props = static_cast<int>(state.range(0));
    runtime.Scenes().Register(1, "Showcase", [o](Engine::Scene& s) { Engine::BuildShowcase(s, o); });
    runtime.Scenes().LoadScene(1);
    for (int i = 0; i < 5; ++i) runtime.Tick(1.0f / 60.0f);  // upload meshes, warm caches
    glFinish();
    for (auto _ : state) {
      runtime.Tick(1.0f / 60.0f);
      glFinish();
    }
    const Engine::RenderStats& s = renderer.Stats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["instances"] = s.instances;
    state.counters["triangles"] = s.triangles;
    state.counters["width"] = window.Width();
    state.counters["height"] = window.Height();
    renderer.Detach();
  }
}

void BM_ShowcaseFrame(benchmark::State& state) { ShowcaseFrame(state, true); }
void BM_ShowcaseFrameNoShadows(benchmark::State& state) { ShowcaseFrame(state, false); }

BENCHMARK(BM_ShowcaseFrame)->Arg(60)->Arg(500)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_ShowcaseFrameNoShadows)->Arg(500)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

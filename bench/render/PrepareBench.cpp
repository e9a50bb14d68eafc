// Our own CPU cost of a rendered frame, without the GL driver: the renderer's
// prepare stage (culling, batching by sub-mesh, camera-relative instance data,
// the shadow casters' list, light uniforms, particles, labels), the copy of
// the instance arrays into upload memory that glBufferSubData would do, and
// the UI's draw list for a HUD. The car moves every frame, as when driving,
// so its parts take the slow path of the per-renderer cache.
//
// Left out: the GL calls themselves and everything the driver does with them
// (the software rasteriser is most of a showcase frame, see ShowcaseBench),
// mesh and texture uploads (once per mesh or label, not per frame), glyph
// rasterising (cached after the first frame) and the game's logic.
#include <benchmark/benchmark.h>

#include <cstring>

#include "app/ShowcaseUi.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/showcase/Showcase.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace {

using namespace Engine;
using namespace Engine::UI;

using App::TopLeftRect;

// A driving HUD: a status panel with text, bars, and a row of inventory slots.
void BuildHud(Scene& scene) {
  GameObject* canvas = GameObject::Create("Canvas", &scene);
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>();
  auto* scaler = canvas->AddComponent<CanvasScaler>();
  scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = Vec2(1280, 720);
  auto* panel = TopLeftRect("Panel", canvas, Vec2(24, 24), Vec2(330, 214))->GetGameObject()->AddComponent<Image>();
  panel->color = Color(0.08f, 0.07f, 0.06f, 0.72f);
  panel->cornerRadius = 10.0f;
  GameObject* p = panel->GetGameObject();
  const char* lines[] = {"<color=#FFB347><b>RUSTWIND</b></color>  Day 3", "Fuel <color=#FF6A4D>low</color> 12 L",
                         "Engine <color=#9BE37B>ok</color>", "Speed 84 km/h", "Distance 1,204 km"};
  float y = 14;
  for (const char* line : lines) {
    auto* t = TopLeftRect("Line", p, Vec2(18, y), Vec2(300, 30))->GetGameObject()->AddComponent<Text>();
    t->text = line;
    t->fontSize = 18.0f;
    y += 32;
  }
  for (int i = 0; i < 3; ++i) {
    auto* track =
        TopLeftRect("Bar", canvas, Vec2(24, 260.0f + 20.0f * i), Vec2(200, 12))->GetGameObject()->AddComponent<Image>();
    track->color = Color(0.3f, 0.27f, 0.24f, 1);
    track->cornerRadius = 6.0f;
    auto* fill =
        TopLeftRect("Fill", track->GetGameObject(), Vec2(0, 0), Vec2(120, 12))->GetGameObject()->AddComponent<Image>();
    fill->color = Color(0.93f, 0.55f, 0.2f, 1);
  }
  for (int i = 0; i < 10; ++i) {
    auto* slot = TopLeftRect("Slot", canvas, Vec2(340.0f + 62.0f * i, 640), Vec2(56, 56))
                     ->GetGameObject()
                     ->AddComponent<Image>();
    slot->color = Color(0.1f, 0.1f, 0.1f, 0.6f);
    slot->cornerRadius = 6.0f;
    auto* count =
        TopLeftRect("Count", slot->GetGameObject(), Vec2(30, 34), Vec2(24, 20))->GetGameObject()->AddComponent<Text>();
    count->text = std::to_string(i + 1);
    count->fontSize = 14.0f;
  }
}

void BM_RenderPrepare(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Runtime runtime;
  auto& renderer = runtime.Service<Renderer>();  // no window: Render draws nothing, Prepare runs alone
  auto& ui = runtime.Service<UiSystem>();
  ShowcaseOptions o;
  o.props = static_cast<int>(state.range(0));
  runtime.Scenes().Register(1, "Showcase", [o](Scene& s) {
    BuildShowcase(s, o);
    BuildHud(s);
  });
  runtime.Scenes().LoadScene(1);
  for (int i = 0; i < 5; ++i) runtime.Tick(1.0f / 60.0f);  // particles flowing, glyphs cached
  Transform* car = FindGameObject("Car")->GetTransform();
  const Vec3 start = car->Position();
  const int w = 1280, h = 720;
  std::vector<unsigned char> upload;  // stands for the driver's copy of each instance buffer
  size_t instances = 0, batches = 0, casters = 0;
  float step = 0;
  for (auto _ : state) {
    step += 0.01f;
    car->SetPosition(start + Vec3(0, 0, step));
    const RenderFrame& frame = renderer.Prepare(w, h);
    instances = batches = casters = 0;
    for (size_t v = 0; v < frame.viewCount; ++v) {
      const CameraView& view = frame.views[v];
      for (const InstanceList* list : {&view.shadowCasters, &view.lit}) {
        const size_t bytes = list->instances.size() * sizeof(GpuInstance);
        if (upload.size() < bytes) upload.resize(bytes);
        if (bytes) std::memcpy(upload.data(), list->instances.data(), bytes);
      }
      instances += view.lit.instances.size();
      batches += view.lit.batches.size() + view.shadowCasters.batches.size();
      casters += view.shadowCasters.instances.size();
    }
    const UiDrawList& list = ui.BuildDrawList(w, h);
    benchmark::DoNotOptimize(upload.data());
    benchmark::DoNotOptimize(list.vertices.data());
  }
  state.counters["instances"] = static_cast<double>(instances);
  state.counters["shadow_casters"] = static_cast<double>(casters);
  state.counters["batches"] = static_cast<double>(batches);
  state.counters["ui_vertices"] = static_cast<double>(ui.DrawList().vertices.size());
}

// The HUD's share of the above on its own.
void BM_HudDrawList(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Runtime runtime;
  auto& ui = runtime.Service<UiSystem>();
  runtime.Scenes().Register(1, "Hud", [](Scene& s) { BuildHud(s); });
  runtime.Scenes().LoadScene(1);
  for (int i = 0; i < 5; ++i) runtime.Tick(1.0f / 60.0f);
  for (auto _ : state) benchmark::DoNotOptimize(ui.BuildDrawList(1280, 720).vertices.data());
  state.counters["ui_vertices"] = static_cast<double>(ui.DrawList().vertices.size());
}

BENCHMARK(BM_RenderPrepare)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_HudDrawList)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

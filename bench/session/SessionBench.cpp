// The session save on a long session: 2,000 loose items, 200 car parts and
// 100 segments in the real game scene. Capture (the main thread's part of a
// save: the capture and the copy handed to the writer), restore into a fresh
// game scene, and whole frames of the game scene with and without a save.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/FrameMeter.h"
#include "engine/content/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "game/boot/GameBoot.h"
#include "game/persistence/SaveWriter.h"
#include "game/platform/PlatformIntegration.h"
#include "game/session/SaveManager.h"
#include "game/vehicle/CarPartBase.h"
#include "game/world/SegmentSpawner.h"

namespace {

using namespace Engine;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kItems = 2000;
constexpr int kParts = 200;
constexpr int kSegments = 100;

struct LongSession {
  Runtime runtime;
  std::filesystem::path data;

  LongSession() : data(std::filesystem::temp_directory_path() / ("rw-bench-session-" + std::to_string(::getpid()))) {
    Log::SetConsoleEnabled(false);
    std::filesystem::create_directories(data);
    Paths::SetDataFolder(data.string());
    AssetDatabase::Get().SetRoot(RW_BENCH_ASSETS);
    Random::InitState(7);
    Time::SetFixedDeltaTime(kDt);
    Rustwind::GameBoot::Start(runtime);
    runtime.Scenes().LoadScene(1);
    Frames(30);
  }
  ~LongSession() {
    YG::SaveWriter::Instance().Wait();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) runtime.Tick(kDt);
  }
  Rustwind::SaveManager& Manager() { return *Rustwind::SaveManager::Instance(); }

  // Fills the scene: items lying on a grid beside the road, loose parts, segments down the road.
  void Fill() {
    GameObject* food = AssetDatabase::Get().LoadTemplate("templates/items/canned_food.json");
    for (int i = 0; i < kItems; ++i)
      Instantiate(food, Vec3(-20.0f - static_cast<float>(i % 40), 0.3f, 10.0f + static_cast<float>(i / 40)),
                  Quat(1, 0, 0, 0));
    for (int i = 0; i < kParts; ++i) {
      GameObject* go = GameObject::Create("part");
      go->GetTransform()->SetPosition(Vec3(-70.0f - static_cast<float>(i % 10), 0.5f, 10.0f + static_cast<float>(i / 10)));
      go->AddComponent<Rustwind::CarPartBase>()->ID = "part_" + std::to_string(i);
    }
    Frames(120);  // the bodies settle
    // Segments down the road, kept: streaming would release them at once, so it stops.
    Rustwind::SegmentSpawner* spawner = Rustwind::SegmentSpawner::Instance();
    spawner->SetEnabled(false);
    for (int i = 0; i < kSegments; ++i) spawner->Spawn({"road_rocks", {20 + i, 0}}, false);
    Frames(2);
  }
};

size_t ObjectCount() {
  size_t n = 0;
  for (Scene* scene : Runtime::Get().Scenes().LoadedScenes()) n += scene->AllObjects().size();
  return n;
}

// The main thread's part of a save: the capture and the snapshot copied for the
// writer. capture_ms is the capture alone, in the main thread's CPU time.
void BM_CaptureLongSession(benchmark::State& state) {
  LongSession s;
  s.Fill();
  Rustwind::IPlatformLayer* layer = Rustwind::PlatformIntegration::Current();
  double captureMs = 0;
  for (auto _ : state) {
    const double t0 = BenchSupport::ThreadCpuUs();
    YG::SavesYG& live = layer->GetSaveData();
    live.Session = s.Manager().Capture(live.Session);
    const double t1 = BenchSupport::ThreadCpuUs();
    YG::SavesYG copy = live;  // what SaveProgress hands to the writer
    benchmark::DoNotOptimize(copy);
    captureMs += (t1 - t0) / 1e3;
  }
  const YG::MSession& session = layer->GetSaveData().Session;
  state.counters["capture_ms"] = captureMs / static_cast<double>(state.iterations());
  state.counters["items"] = static_cast<double>(session.Items.size());
  state.counters["parts"] = static_cast<double>(session.CarParts.size());
  state.counters["segments"] = static_cast<double>(session.Segments.size());
  state.counters["objects"] = static_cast<double>(ObjectCount());
}
BENCHMARK(BM_CaptureLongSession)->Unit(benchmark::kMillisecond);

// Load() of the long session into a game scene that has just loaded (the scene
// load itself, and the first frame after, are left out).
void BM_RestoreLongSession(benchmark::State& state) {
  LongSession s;
  s.Fill();
  YG::SavesYG& live = Rustwind::PlatformIntegration::Current()->GetSaveData();
  live.Session = s.Manager().Capture(live.Session);
  const YG::MSession saved = live.Session;
  for (auto _ : state) {
    state.PauseTiming();
    s.runtime.Scenes().LoadScene(1);  // a new game scene, nothing restored yet
    Rustwind::PlatformIntegration::Current()->GetSaveData().Session = saved;
    state.ResumeTiming();
    s.Manager().Load();
  }
  state.counters["items"] = static_cast<double>(saved.Items.size());
  state.counters["objects"] = static_cast<double>(ObjectCount());
}
BENCHMARK(BM_RestoreLongSession)->Unit(benchmark::kMillisecond)->Iterations(5);

// Whole 60 Hz frames of the long session: `saving` 1 autosaves in every frame
// (the writer thread busy beside it), 0 never, 2 at the game's own autosave
// period (30 s of frames, three autosaves). Counters give the median, p99 and
// longest frame (the main thread's CPU time, so neither the writer thread on
// the same core nor a busy machine counts), and with 2 the dearest frame that saved.
void BM_FrameLongSession(benchmark::State& state) {
  LongSession s;
  s.Fill();
  const int mode = static_cast<int>(state.range(0));
  if (mode == 0) s.Manager().SetSaveInterval(1e9f);
  if (mode == 1) s.Manager().SetSaveInterval(kDt * 0.5f);
  YG::SaveWriter& writer = YG::SaveWriter::Instance();
  std::vector<double> ms;
  double saveFrameMs = 0;
  int saves = 0;
  for (auto _ : state) {
    const uint64_t before = writer.GetStats().submitted;
    const double t0 = BenchSupport::ThreadCpuUs();
    s.runtime.Tick(kDt);
    const double frame = (BenchSupport::ThreadCpuUs() - t0) / 1e3;
    ms.push_back(frame);
    if (writer.GetStats().submitted != before) {
      saveFrameMs = std::max(saveFrameMs, frame);
      ++saves;
    }
  }
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  state.counters["max_ms"] = ms.back();
  if (mode == 2) {
    state.counters["save_frame_ms"] = saveFrameMs;
    state.counters["saves"] = saves;
  }
}
BENCHMARK(BM_FrameLongSession)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_FrameLongSession)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1800);

// The save alone right after each frame, caches as a frame leaves them: 0 the
// whole Save() (capture, the copy for the writer, the hand-over), 1 the capture
// only. Counters are the main thread's CPU time.
void BM_SaveAfterFrameLongSession(benchmark::State& state) {
  LongSession s;
  s.Fill();
  s.Manager().SetSaveInterval(1e9f);
  std::vector<double> ms;
  for (auto _ : state) {
    state.PauseTiming();
    s.runtime.Tick(kDt);
    state.ResumeTiming();
    const double t0 = BenchSupport::ThreadCpuUs();
    if (state.range(0) == 0) s.Manager().Save();
    else {
      YG::SavesYG& live = Rustwind::PlatformIntegration::Current()->GetSaveData();
      live.Session = s.Manager().Capture(live.Session);
    }
    ms.push_back((BenchSupport::ThreadCpuUs() - t0) / 1e3);
  }
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["max_ms"] = ms.back();
}
BENCHMARK(BM_SaveAfterFrameLongSession)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

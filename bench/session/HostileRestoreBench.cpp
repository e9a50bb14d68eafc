// The start of a continue from the worst saves the reader accepts, one shape
// each: a hundred thousand segments, five thousand items on one spot, and long
// lists spread out. Measured from the continue (scene load and restore) to the
// end of the first frame, then the slowest of the next frames.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "engine/content/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "game/boot/GameBoot.h"
#include "game/persistence/SaveWriter.h"
#include "game/platform/PlatformIntegration.h"
#include "game/session/SaveManager.h"

namespace {

using namespace Engine;
using Clock = std::chrono::steady_clock;

constexpr float kDt = 1.0f / 60.0f;

enum Shape { kManySegments, kItemsOnOneSpot, kLongLists };

YG::MSession HostileSession(Shape shape) {
  YG::MSession s;
  s.HasSave = true;
  s.CharacterObject.ObjectData = {{5.7f, 0.42f, -1.9f}, {0, 0, 0, 1}};
  s.CharacterObject.Health = s.CharacterObject.Food = s.CharacterObject.Stamina = 100;
  s.TimeOfDay = 12;
  const YG::ObjectData up{{0, 0, 0}, {0, 0, 0, 1}};
  switch (shape) {
    case kManySegments:
      for (int x = -50000; x < 50000; ++x) s.Segments.push_back({"road_rocks", {x, 0}});
      break;
    case kItemsOnOneSpot:
      for (int i = 0; i < 5000; ++i) s.Items.push_back({"cannedFood", {{8, 1, 2}, up.Rotation}, false, ""});
      break;
    case kLongLists:
      // Items on a 2 m grid beside the road, parts and segments as a long session lists them.
      for (int i = 0; i < 40000; ++i)
        s.Items.push_back(
            {"cannedFood",
             {{-20.0f - 2.0f * static_cast<float>(i % 100), 0.3f, 10.0f + 2.0f * static_cast<float>(i / 100)},
              up.Rotation},
             false,
             ""});
      for (int i = 0; i < 4000; ++i) s.CarParts.push_back({"part_" + std::to_string(i), "", false, up});
      for (int i = 0; i < 2000; ++i) s.Segments.push_back({"road_rocks", {i - 1000, 0}});
      break;
  }
  return s;
}

void BM_ContinueHostileSave(benchmark::State& state) {
  const Shape shape = static_cast<Shape>(state.range(0));
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("rw-bench-hostile-" + std::to_string(::getpid()));
  Log::SetConsoleEnabled(false);
  std::filesystem::create_directories(data);
  Paths::SetDataFolder(data.string());
  Random::InitState(7);
  const YG::MSession saved = HostileSession(shape);
  double startMs = 0, worstFrameMs = 0;
  {
    Runtime runtime;
    AssetDatabase::Get().SetRoot(RW_BENCH_ASSETS);
    Time::SetFixedDeltaTime(kDt);
    Rustwind::GameBoot::Start(runtime);
    runtime.Scenes().LoadScene(0);
    runtime.Tick(kDt);
    for (auto _ : state) {
      state.PauseTiming();
      Rustwind::PlatformIntegration::Current()->GetSaveData().Session = saved;
      state.ResumeTiming();
      const auto t0 = Clock::now();
      Rustwind::SaveManager::Instance()->LoadCont();
      runtime.Tick(kDt);
      startMs = std::max(startMs, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      state.PauseTiming();
      for (int i = 0; i < 120; ++i) {
        const auto f0 = Clock::now();
        runtime.Tick(kDt);
        worstFrameMs = std::max(worstFrameMs, std::chrono::duration<double, std::milli>(Clock::now() - f0).count());
      }
      state.ResumeTiming();
    }
    YG::SaveWriter::Instance().Wait();
  }
  state.counters["start_ms_max"] = startMs;
  state.counters["frame_ms_max"] = worstFrameMs;
  state.counters["segments_listed"] = static_cast<double>(saved.Segments.size());
  state.counters["items_listed"] = static_cast<double>(saved.Items.size());
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
}
BENCHMARK(BM_ContinueHostileSave)
    ->ArgName("shape")
    ->Arg(kManySegments)
    ->Arg(kItemsOnOneSpot)
    ->Arg(kLongLists)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

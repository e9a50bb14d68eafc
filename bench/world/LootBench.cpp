// The loot of one real segment, per segment template: every spawner's draws
// with the copies of the item templates and their bodies joining the physics
// world, then the destruction of the copies. The segment itself is made once,
// outside the timing.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/content/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "game/boot/GameBoot.h"
#include "game/world/CollectionSpawner.h"
#include "game/world/Segment.h"

namespace {

using namespace Engine;
using Clock = std::chrono::steady_clock;

constexpr float kDt = 1.0f / 60.0f;
const char* const kSegments[] = {"road_rocks", "road_fence", "road_poles", "road_wreck", "gas_station", "village"};

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

void BM_SegmentLoot(benchmark::State& state) {
  Runtime runtime;
  AssetDatabase::Get().SetRoot(RW_BENCH_ASSETS);
  Random::InitState(7);
  Time::SetFixedDeltaTime(kDt);
  Rustwind::GameBoot::Start(runtime);
  runtime.Scenes().LoadScene(1);
  for (int i = 0; i < 2; ++i) runtime.Tick(kDt);

  const std::string name = kSegments[state.range(0)];
  GameObject* templ = AssetDatabase::Get().LoadTemplate("templates/segments/" + name + ".json");
  if (!templ) {
    state.SkipWithError("segment template missing");
    return;
  }
  // Far down the road, away from the streamed row; awake, so its spawners hold their tables.
  GameObject* segment = Instantiate(templ, Vec3(50.0f * 1000, 0, 0), templ->GetTransform()->Rotation());
  segment->SetActive(true);
  const std::vector<Rustwind::CollectionSpawner*> spawners =
      segment->GetComponentsInChildren<Rustwind::CollectionSpawner>();
  double generateUs = 0, joinUs = 0, destroyUs = 0, objects = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (Rustwind::CollectionSpawner* s : spawners) s->Generate();
    const auto t1 = Clock::now();
    Physics::SyncTransforms();  // the new bodies join the world, as at the next step
    const auto t2 = Clock::now();
    for (Rustwind::CollectionSpawner* s : spawners) {
      objects += static_cast<double>(s->SpawnedObjects().size());
      s->ClearSpawnedObjects();  // outside a frame the destruction is immediate
    }
    const auto t3 = Clock::now();
    generateUs += Micros(t1 - t0);
    joinUs += Micros(t2 - t1);
    destroyUs += Micros(t3 - t2);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["generate_us"] = generateUs / n;
  state.counters["join_world_us"] = joinUs / n;
  state.counters["destroy_us"] = destroyUs / n;
  state.counters["loot_us"] = (generateUs + joinUs + destroyUs) / n;
  state.counters["objects"] = objects / n;
  state.counters["spawners"] = static_cast<double>(spawners.size());
  state.SetLabel(name);
}
BENCHMARK(BM_SegmentLoot)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

}  // namespace

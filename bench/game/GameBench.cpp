// A headless game frame (logic and physics) of the game scene while the car
// drives and the road streams, the same after many segments came and went,
// and the whole cost of one segment from its template.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <string>
#include <vector>

#include "engine/content/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameProfile.h"
#include "engine/devtools/DevConsole.h"
#include "engine/input/InputSystem.h"
#include "game/boot/GameBoot.h"
#include "game/vehicle/CarControllerV2.h"
#include "game/world/SegmentSpawner.h"
#include "bench/support/FrameMeter.h"

namespace {

using namespace Engine;
using Clock = std::chrono::steady_clock;

constexpr float kDt = 1.0f / 60.0f;

struct Session {
  Runtime runtime;
  explicit Session(bool quietLog = true) {
    (void)quietLog;
    AssetDatabase::Get().SetRoot(RW_BENCH_ASSETS);
    Random::InitState(99);
    Time::SetFixedDeltaTime(kDt);
    Rustwind::GameBoot::Start(runtime);
    runtime.Scenes().LoadScene(1);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) runtime.Tick(kDt);
  }
};

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

// Builds the starting car from its loose parts and fills it, seats the player,
// starts the car and gets it to cruising speed, then times
// each iteration's 60 Hz frame into the state's counters.
void TimeDrivingFrames(Session& s, benchmark::State& state) {
  auto& console = s.runtime.Service<DevConsole>();
  console.Execute("assemble");
  console.Execute("refuel");
  s.Frames(60);  // the built car settles on its wheels
  console.Execute("seat");
  console.Execute("ignition");
  s.runtime.Service<InputSystem>().InjectKey(KeyCode::W, true);
  s.Frames(300);  // up to cruising speed
  Rustwind::CarControllerV2* car = Rustwind::GameBoot::NearestCar();
  const float x0 = car ? car->GetTransform()->Position().x : 0;
  std::vector<double> ms;
  ms.reserve(static_cast<size_t>(state.max_iterations));
  for (auto _ : state) {
    const auto t0 = Clock::now();
    s.runtime.Tick(kDt);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  state.counters["median_ms"] = Percentile(ms, 0.5);
  state.counters["p99_ms"] = Percentile(ms, 0.99);
  state.counters["max_ms"] = Percentile(ms, 1.0);
  if (car) {
    state.counters["speed_kmh"] = car->GetSpeedKmH();
    state.counters["driven_m"] = car->GetTransform()->Position().x - x0;
  }
}

// Each iteration is one 60 Hz frame of the game scene with the car at speed;
// the row of five segments moves with it (a new segment about every 2 s).
void BM_GameFrameDriving(benchmark::State& state) {
  Session s;
  s.Frames(60);
  TimeDrivingFrames(s, state);
  if (auto* spawner = Rustwind::SegmentSpawner::Instance())
    state.counters["segments"] = static_cast<double>(spawner->Segments().size());
}
BENCHMARK(BM_GameFrameDriving)->Iterations(3600)->Unit(benchmark::kMicrosecond);

const char* const kSegments[] = {"road_rocks", "road_fence", "road_poles", "road_wreck", "gas_station", "village"};


// Kinds of segment by the cells the streamer gives them: a default road cell,
// a gas station (every 10th cell) and a village (every 20th).
struct SegmentKind {
  const char* name;
  int period;  ///< cells between two of the kind
  int offset;  ///< the kind's cell within the period
};
constexpr SegmentKind kKinds[] = {{"road", 20, 7}, {"gas_station", 20, 10}, {"village", 20, 0}};

// The main thread's CPU time (us) of each of n frames with the streamer's target held at x.
std::vector<double> FramesAt(Session& s, Transform* target, float x, int n) {
  target->SetPosition(Vec3(x, 0, 0));
  std::vector<double> us;
  for (int i = 0; i < n; ++i) {
    const double t0 = BenchSupport::ThreadCpuUs();
    s.runtime.Tick(kDt);
    us.push_back(BenchSupport::ThreadCpuUs() - t0);
    if (std::getenv("RW_BENCH_FRAMES")) {
      std::string parts;
      const auto& last = FrameProfile::Last();
      for (size_t p = 0; p < last.size(); ++p) parts += fmt::format(" {}={:.3f}", FrameProfile::kNames[p], last[p]);
      std::fprintf(stderr, "frame %d %.0f%s\n", i, us.back(), parts.c_str());
    }
  }
  return us;
}

// A segment's whole life as the streamer pays it, inside real frames: the
// streamer's target steps one cell so that the segment of the kind comes in at
// the front of the row (its copy, its loot, its motorcycle, its navigation
// tile), and later steps on so that it is released at the back. Each phase
// runs a second of frames. Costs are the main thread's CPU time (robust on a
// busy machine), less the idle frame (the median of
// frames with nothing streaming): worst_* the dearest frame of the phase,
// median over iterations; *_total the phase's whole added cost.
void BM_CreateSegment(benchmark::State& state) {
  Session s;
  s.Frames(2);
  const SegmentKind kind = kKinds[state.range(0)];
  Rustwind::SegmentSpawner* road = Rustwind::SegmentSpawner::Instance();
  if (!road) {
    state.SkipWithError("no segment spawner");
    return;
  }
  Transform* target = GameObject::Create("Bench Target")->GetTransform();
  road->_target = target;
  const float size = static_cast<float>(road->SegmentSize());
  const int reach = road->_preloadDistance;
  constexpr int kPhase = 60;
  std::vector<double> worstIn, worstOut;
  double totalIn = 0, totalOut = 0, idleSum = 0;
  int cycle = 1;
  for (auto _ : state) {
    state.PauseTiming();
    // The kind's cell comes in at the front when the target reaches `cell - reach`.
    const int cell = cycle++ * kind.period + kind.offset;
    const float before = size * static_cast<float>(cell - reach - 1);
    FramesAt(s, target, before, 3 * kPhase);  // the jump's own work settles
    const double idleUs = Percentile(FramesAt(s, target, before, kPhase), 0.5);
    idleSum += idleUs;
    state.ResumeTiming();
    const std::vector<double> in = FramesAt(s, target, before + size, kPhase);
    state.PauseTiming();
    // On until the cell is the last one of the row, then one more step releases it.
    const float past = size * static_cast<float>(cell + reach);
    FramesAt(s, target, past, 3 * kPhase);
    state.ResumeTiming();
    const std::vector<double> out = FramesAt(s, target, past + size, kPhase);
    for (double us : in) totalIn += us - idleUs;
    for (double us : out) totalOut += us - idleUs;
    worstIn.push_back(Percentile(in, 1.0) - idleUs);
    worstOut.push_back(Percentile(out, 1.0) - idleUs);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["worst_create_us"] = Percentile(worstIn, 0.5);
  state.counters["worst_release_us"] = Percentile(worstOut, 0.5);
  state.counters["create_total_us"] = totalIn / n;
  state.counters["release_total_us"] = totalOut / n;
  state.counters["idle_frame_us"] = idleSum / n;
  state.SetLabel(kind.name);
}
BENCHMARK(BM_CreateSegment)->DenseRange(0, 2)->Iterations(15)->Unit(benchmark::kMillisecond);

// A driving frame after many segments have come and gone: range(0) segments
// (about 20 to 60 objects each) are made and destroyed ten at a time, each
// batch with a frame after the copy and one after the destruction, before the
// car drives off. The frame figures must match those with none.
void BM_GameFrameAfterChurn(benchmark::State& state) {
  Session s;
  s.Frames(60);
  const int churn = static_cast<int>(state.range(0));
  std::vector<Rustwind::Segment*> templates;
  for (const char* name : kSegments) {
    GameObject* templ = AssetDatabase::Get().LoadTemplate(std::string("templates/segments/") + name + ".json");
    if (auto* seg = templ ? templ->GetComponent<Rustwind::Segment>() : nullptr) templates.push_back(seg);
  }
  if (templates.empty()) {
    state.SkipWithError("segment templates missing");
    return;
  }
  Transform* parent = GameObject::Create("Churn Segments")->GetTransform();
  std::vector<GameObject*> batch;
  int64_t objectsMade = 0;
  for (int i = 0; i < churn; ++i) {
    Rustwind::Segment* t = templates[static_cast<size_t>(i) % templates.size()];
    Rustwind::Segment* copy = Instantiate(t, Vec3(0), t->GetTransform()->Rotation(), parent);
    copy->GetGameObject()->SetActive(true);
    copy->GetTransform()->SetLocalPosition(Vec3(-5000.0f - 50.0f * static_cast<float>(i % 10), 0, 0));
    objectsMade += static_cast<int64_t>(copy->GetGameObject()->GetComponentsInChildren<Transform>(true).size());
    batch.push_back(copy->GetGameObject());
    if (batch.size() == 10 || i + 1 == churn) {
      s.Frames(1);
      for (GameObject* go : batch) Destroy(go);
      batch.clear();
      s.Frames(1);
    }
  }
  TimeDrivingFrames(s, state);
  state.counters["objects_churned"] = static_cast<double>(objectsMade);
  state.counters["scene_objects"] = static_cast<double>(s.runtime.Scenes().ActiveScene()->AllObjects().size());
}
BENCHMARK(BM_GameFrameAfterChurn)->Arg(0)->Arg(1000)->Arg(10000)->Iterations(3600)->Unit(benchmark::kMicrosecond);

// Copying the car template (body, cabin, wheels, seat, controls) as a restore or a spawn does.
void BM_CopyCarTemplate(benchmark::State& state) {
  Session s;
  s.Frames(2);
  GameObject* templ = AssetDatabase::Get().LoadTemplate("templates/car.json");
  if (!templ) {
    state.SkipWithError("car template missing");
    return;
  }
  std::vector<GameObject*> made;
  float x = 5000;
  for (auto _ : state) {
    made.push_back(Instantiate(templ, Vec3(x += 10, 50, 0), Math::Identity()));
    if (made.size() == 16) {
      state.PauseTiming();
      for (GameObject* go : made) Destroy(go);
      made.clear();
      s.Frames(1);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_CopyCarTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace

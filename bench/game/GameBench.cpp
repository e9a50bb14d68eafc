// A headless game frame (logic and physics) of the game scene while the car
// drives and the road streams, the same after many segments came and went,
// and the whole cost of one segment from its template.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/content/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/devtools/DevConsole.h"
#include "engine/input/InputSystem.h"
#include "game/boot/GameBoot.h"
#include "game/vehicle/CarControllerV2.h"
#include "game/world/SegmentSpawner.h"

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

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Median of idle frames of the session: what a frame costs with nothing made or destroyed.
double IdleFrameUs(Session& s, int frames = 200) {
  std::vector<double> us;
  for (int i = 0; i < frames; ++i) {
    const auto t0 = Clock::now();
    s.runtime.Tick(kDt);
    us.push_back(Micros(Clock::now() - t0));
  }
  return Percentile(us, 0.5);
}

// The whole cost of one segment, as the streamer pays it: the copy under the
// segment parent, the next frame (its colliders join the physics world, its
// components Start), its destruction at the end of a frame. The two frames
// include the game scene's own idle frame, given as idle_frame_us.
void BM_CreateSegment(benchmark::State& state) {
  Session s;
  s.Frames(2);
  const std::string name = kSegments[state.range(0)];
  GameObject* templ = AssetDatabase::Get().LoadTemplate("templates/segments/" + name + ".json");
  auto* segment = templ ? templ->GetComponent<Rustwind::Segment>() : nullptr;
  if (!segment) {
    state.SkipWithError("segment template missing");
    return;
  }
  Transform* parent = GameObject::Create("Bench Segments")->GetTransform();
  const double idleUs = IdleFrameUs(s);
  double createUs = 0, firstFrameUs = 0, destroyUs = 0;
  int x = 1000;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    Rustwind::Segment* copy = Instantiate(segment, Vec3(0), templ->GetTransform()->Rotation(), parent);
    copy->GetGameObject()->SetActive(true);
    copy->GetTransform()->SetLocalPosition(Vec3(50.0f * static_cast<float>(x++), 0, 0));
    const auto t1 = Clock::now();
    s.runtime.Tick(kDt);
    const auto t2 = Clock::now();
    Destroy(copy->GetGameObject());
    s.runtime.Tick(kDt);
    const auto t3 = Clock::now();
    createUs += Micros(t1 - t0);
    firstFrameUs += Micros(t2 - t1);
    destroyUs += Micros(t3 - t2);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["create_us"] = createUs / n;
  state.counters["first_frame_us"] = firstFrameUs / n;
  state.counters["destroy_frame_us"] = destroyUs / n;
  state.counters["idle_frame_us"] = idleUs;
  // What the segment adds to the two frames it spans.
  state.counters["segment_us"] = (createUs + firstFrameUs + destroyUs) / n - 2 * idleUs;
  state.SetLabel(name);
}
BENCHMARK(BM_CreateSegment)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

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

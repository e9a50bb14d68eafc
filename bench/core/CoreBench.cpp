// Frame-loop costs of the object model: Update dispatch, template copies,
// routines, and how removal scales with the number of objects.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/core/Engine.h"

using namespace Engine;

namespace {

class Spinner : public Component {
  RW_COMPONENT(Spinner)
 public:
  float angle = 0;
  float speed = 90;
  Ref<Transform> pivot;
  static void Reflect(FieldList<Spinner>& f) {
    f.Add("angle", &Spinner::angle);
    f.Add("speed", &Spinner::speed);
    f.Add("pivot", &Spinner::pivot);
  }

 protected:
  void Update() override { angle += speed * 0.016f; }
};

void BM_UpdateDispatch10k(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Runtime rt;
  for (int i = 0; i < 10000; ++i) GameObject::Create("s")->AddComponent<Spinner>();
  rt.Tick(0.016f);  // Start everything
  for (auto _ : state) rt.Tick(0.016f);
  state.SetLabel("10,000 components, one frame");
}
BENCHMARK(BM_UpdateDispatch10k)->Unit(benchmark::kMicrosecond);

GameObject* MakeCarTemplate(Scene* templates) {
  GameObject* root = GameObject::Create("Car", templates);
  std::vector<GameObject*> all{root};
  for (int i = 1; i < 50; ++i) {
    GameObject* parent = all[static_cast<size_t>(i / 4)];
    GameObject* go = GameObject::Create("part" + std::to_string(i), templates);
    go->GetTransform()->SetParent(parent->GetTransform(), false);
    go->GetTransform()->SetLocalPosition({0.1f * static_cast<float>(i), 0, 0});
    auto* s = go->AddComponent<Spinner>();
    s->pivot = parent->GetTransform();
    all.push_back(go);
  }
  return root;
}

using Clock = std::chrono::steady_clock;
double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// The whole life of one copy, as a spawn sees it: copy, the first frame (Start
// and the first Update), destroy at the end of a frame. The counters split it.
void BM_CopyTemplate50(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Runtime rt;
  GameObject* root = MakeCarTemplate(rt.Scenes().TemplateScene());
  rt.Tick(0.016f);
  double copyUs = 0, firstFrameUs = 0, destroyUs = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    GameObject* copy = Instantiate(root, Vec3(0), Math::Identity());
    const auto t1 = Clock::now();
    rt.Tick(0.016f);
    const auto t2 = Clock::now();
    Destroy(copy);
    rt.Tick(0.016f);
    const auto t3 = Clock::now();
    copyUs += Micros(t1 - t0);
    firstFrameUs += Micros(t2 - t1);
    destroyUs += Micros(t3 - t2);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["copy_us"] = copyUs / n;
  state.counters["first_frame_us"] = firstFrameUs / n;
  state.counters["destroy_frame_us"] = destroyUs / n;
  state.SetLabel("50 objects, 49 components with references; copy, frame, destroy, frame");
}
BENCHMARK(BM_CopyTemplate50)->Unit(benchmark::kMicrosecond);

// Sixteen copies made with no frame in between (a restore), then one frame and
// their destruction: the figure per copy must not depend on the iteration count.
void BM_CopyTemplate50Batch(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Runtime rt;
  GameObject* root = MakeCarTemplate(rt.Scenes().TemplateScene());
  std::vector<GameObject*> made;
  for (auto _ : state) {
    for (int i = 0; i < 16; ++i) made.push_back(Instantiate(root, Vec3(0), Math::Identity()));
    rt.Tick(0.016f);
    for (GameObject* go : made) Destroy(go);
    made.clear();
    rt.Tick(0.016f);
  }
  state.SetItemsProcessed(state.iterations() * 16);
  state.SetLabel("16 copies, frame, destroy, frame");
}
BENCHMARK(BM_CopyTemplate50Batch)->Unit(benchmark::kMicrosecond);

// A component with an update and a routine, as most game objects have.
class Worker : public Component {
  RW_COMPONENT(Worker)
 public:
  int ticks = 0;
  Routine Loop() {
    for (;;) {
      co_await WaitSeconds(1.0f);
      ++ticks;
    }
  }

 protected:
  void OnEnable() override { StartRoutine(Loop()); }
  void Update() override { ++ticks; }
};

GameObject* MakeWorker(Transform* parent) {
  GameObject* go = GameObject::Create("w");
  go->AddComponent<Worker>();
  if (parent) go->GetTransform()->SetParent(parent, false);
  return go;
}

// Destroying the oldest of N live objects (each in the scene, the update list
// and the routines) and making a new one, as a streamer does: flat in N.
void BM_DestroyOneOfN(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Runtime rt;
  const int n = static_cast<int>(state.range(0));
  std::vector<Ref<GameObject>> live;
  for (int i = 0; i < n; ++i) live.emplace_back(MakeWorker(nullptr));
  rt.Tick(0.016f);
  size_t oldest = 0;
  int sinceFrame = 0;
  for (auto _ : state) {
    DestroyImmediate(live[oldest].Get());
    live[oldest] = MakeWorker(nullptr);
    oldest = (oldest + 1) % live.size();
    if (++sinceFrame == 64) {  // the newcomers join the update list
      state.PauseTiming();
      rt.Tick(0.016f);
      sinceFrame = 0;
      state.ResumeTiming();
    }
  }
  state.SetLabel("destroy the oldest, make one");
}
BENCHMARK(BM_DestroyOneOfN)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Making N objects and destroying them all with no frame in between (a
// restore that fails, a tool): linear in N, so the time per object is flat.
void BM_CreateDestroyNNoFrame(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Runtime rt;
  const int n = static_cast<int>(state.range(0));
  std::vector<GameObject*> made;
  made.reserve(static_cast<size_t>(n));
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) made.push_back(MakeWorker(nullptr));
    for (GameObject* go : made) DestroyImmediate(go);
    made.clear();
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.SetLabel("per object: create and destroy");
}
BENCHMARK(BM_CreateDestroyNNoFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Loading a scene of N objects over one of N (the unload destroys every one),
// with a tenth of them parented under a few roots.
void BM_ReloadSceneN(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Runtime rt;
  const int n = static_cast<int>(state.range(0));
  rt.Scenes().Register(1, "Bench", [n](Scene&) {
    Transform* root = nullptr;
    for (int i = 0; i < n; ++i) {
      if (i % 100 == 0) root = GameObject::Create("root")->GetTransform();
      MakeWorker(i % 10 == 0 ? root : nullptr);
    }
  });
  rt.Scenes().LoadScene(1);
  for (auto _ : state) rt.Scenes().LoadScene(1);
  state.SetItemsProcessed(state.iterations() * n);
  state.SetLabel("per object: unload and load");
}
BENCHMARK(BM_ReloadSceneN)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

class Waiter : public Component {
  RW_COMPONENT(Waiter)
 public:
  int64_t resumed = 0;
  Routine Loop() {
    for (;;) {
      co_await NextFrame{};
      ++resumed;
    }
  }
};

void BM_Resume10kRoutines(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Runtime rt;
  auto* w = GameObject::Create("w")->AddComponent<Waiter>();
  for (int i = 0; i < 10000; ++i) w->StartRoutine(w->Loop());
  for (auto _ : state) rt.Tick(0.016f);
  state.SetLabel("10,000 routines waiting a frame");
}
BENCHMARK(BM_Resume10kRoutines)->Unit(benchmark::kMicrosecond);

}  // namespace

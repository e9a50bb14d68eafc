// Frame-loop costs of the object model: Update dispatch, template copies, routines.
#include <benchmark/benchmark.h>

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

void BM_CopyTemplate50(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Runtime rt;
  Scene* templates = rt.Scenes().TemplateScene();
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
  for (auto _ : state) {
    GameObject* copy = Instantiate(root, Vec3(0), Math::Identity());
    benchmark::DoNotOptimize(copy);
    state.PauseTiming();
    DestroyImmediate(copy);
    state.ResumeTiming();
  }
  state.SetLabel("50 objects, 49 components with references");
}
BENCHMARK(BM_CopyTemplate50)->Unit(benchmark::kMicrosecond);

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

// A physics step with twenty fallen enemy figures from the real template,
// turned on through their ragdoll as a kill does: once each has lain still for
// a second it is laid to rest and costs nothing more. The first five seconds
// (the falls) are outside the timing.

#include <benchmark/benchmark.h>

#include "engine/content/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/boot/GameBoot.h"
#include "game/items/CharacterRagdoll.h"

namespace {

using namespace Engine;

void BM_StepRestingRagdolls(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Runtime rt;
  AssetDatabase::Get().SetRoot(RW_BENCH_ASSETS);
  Rustwind::GameBoot::RegisterComponents();
  Time::SetFixedDeltaTime(0.02f);
  GameObject* figure = AssetDatabase::Get().LoadTemplate("templates/enemies/figure.json");
  if (!figure) {
    state.SkipWithError("no figure template");
    return;
  }
  auto* g = GameObject::Create("Ground");
  g->GetTransform()->SetPosition({0, -0.5f, 0});
  g->AddComponent<BoxCollider>()->SetSize({100, 1, 100});
  const int count = static_cast<int>(state.range(0));
  std::vector<Rustwind::CharacterRagdoll*> ragdolls;
  for (int i = 0; i < count; ++i) {
    const Vec3 at(static_cast<float>(i % 5) * 3.0f - 6, 0, static_cast<float>(i / 5) * 3.0f - 6);
    GameObject* f = Instantiate(figure, at, Math::AngleAxis(static_cast<float>(i) * 37.0f, Math::kUp));
    auto* ragdoll = f->GetComponent<Rustwind::CharacterRagdoll>();
    ragdoll->TurnOn();
    ragdolls.push_back(ragdoll);
    f->GetTransform()->Find("Hips/Spine")->GetGameObject()->GetComponent<Rigidbody>()->AddForce(
        f->GetTransform()->Rotation() * Vec3(0, 0, -25), ForceMode::Impulse);
  }
  for (int i = 0; i < 250; ++i) rt.Tick(0.02f);  // five seconds: fallen and laid to rest
  for (auto _ : state) rt.Tick(0.02f);
  int resting = 0;
  for (auto* r : ragdolls) resting += r->IsAtRest() ? 1 : 0;
  state.counters["resting"] = resting;
}
BENCHMARK(BM_StepRestingRagdolls)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace

// Twenty enemy figures from the game's template, animated: the animators'
// frame alone (states mixed, cross-fades under way) and the enemies' whole
// frame (their chase rule, then the animators). Heap
// allocations per frame are counted. Budget for the enemies: 0.3 ms a frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/anim/Animator.h"
#include "engine/content/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "game/boot/GameBoot.h"
#include "game/input/PlayerInput.h"
#include "game/items/Enemy.h"
#include "game/player/FPSController.h"

namespace {
std::atomic<long> gAllocations{0};
}

// Counting replacements of the global allocation functions; GCC cannot tell
// that this delete pairs with this new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace Engine;
using namespace Rustwind;

namespace {

constexpr int kFigures = 20;
constexpr float kDt = 1.0f / 60.0f;

struct Crowd {
  Runtime rt;
  std::vector<Enemy*> enemies;
  std::vector<Animator*> animators;
  Crowd() {
    Log::SetConsoleEnabled(false);
    GameBoot::RegisterComponents();
    GameObject* player = GameObject::Create("Player");
    player->AddComponent<FPSController>();
    GameObject::Create("PlayerInput")->AddComponent<PlayerInput>();
    AssetDatabase::Get().SetRoot(RW_BENCH_ASSETS);  // from any working folder
    GameObject* enemy = AssetDatabase::Get().LoadTemplate("templates/enemies/enemy.json");
    if (!enemy) {
      std::fprintf(stderr, "no enemy template under %s\n", RW_BENCH_ASSETS);
      std::exit(1);
    }
    for (int i = 0; i < kFigures; ++i) {
      // A ring 8 to 25 m out: some run at the player, some aim, one stands idle.
      const float angle = static_cast<float>(i) * 0.9f;
      const float distance = i == 0 ? 40.0f : 4.0f + static_cast<float>(i);
      GameObject* go = Instantiate(enemy, Vec3(std::cos(angle), 0, std::sin(angle)) * distance, Math::Identity());
      enemies.push_back(go->GetComponent<Enemy>());
      animators.push_back(go->GetComponent<Animator>());
      if (i > 0) enemies.back()->ChangeState(Enemy::State::Aggressive);
    }
    for (int i = 0; i < 30; ++i) rt.Tick(kDt);  // past the first cross-fades
  }
};

void BM_AnimatorFrame20(benchmark::State& state) {
  Crowd crowd;
  int frame = 0;
  long allocations = 0;
  for (auto _ : state) {
    // Every 20th frame one figure flinches, so a cross-fade is always under way somewhere.
    crowd.animators[static_cast<size_t>(frame % kFigures)]->SetTrigger(Enemy::HitHash);
    const long before = gAllocations.load(std::memory_order_relaxed);
    for (Animator* a : crowd.animators) a->Evaluate(kDt);
    allocations += gAllocations.load(std::memory_order_relaxed) - before;
    ++frame;
  }
  state.counters["figures"] = kFigures;
  state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocations) / frame);
}
BENCHMARK(BM_AnimatorFrame20)->Unit(benchmark::kMicrosecond);

void BM_EnemiesFrame20(benchmark::State& state) {
  Crowd crowd;
  for (auto _ : state) crowd.rt.Tick(kDt);
  state.counters["figures"] = kFigures;
}
BENCHMARK(BM_EnemiesFrame20)->Unit(benchmark::kMicrosecond);

}  // namespace

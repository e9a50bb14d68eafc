// A frame of the real game scene with N motorcycles standing frozen 30 to
// 190 m from the player (beyond the 25 m freeze, inside the 200 m parking
// distance), against the same scene without them. The difference is what
// frozen cars cost: their components' per-frame checks and whatever the
// physics world still does for their bodies. Rendering is left out (headless).

#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/content/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "game/boot/GameBoot.h"
#include "game/player/FPSController.h"
#include "game/vehicle/CarControllerV2.h"

namespace {

using namespace Engine;

constexpr float kDt = 1.0f / 60.0f;

void BM_GameFrameWithFrozenCars(benchmark::State& state) {
  Runtime runtime;
  AssetDatabase::Get().SetRoot(RW_BENCH_ASSETS);
  Random::InitState(5);
  Time::SetFixedDeltaTime(kDt);
  Rustwind::GameBoot::Start(runtime);
  runtime.Scenes().LoadScene(1);
  for (int i = 0; i < 60; ++i) runtime.Tick(kDt);

  const int cars = static_cast<int>(state.range(0));
  GameObject* bike = AssetDatabase::Get().LoadTemplate("templates/motorcycle.json");
  Rustwind::FPSController* player = Rustwind::FPSController::Instance();
  const Vec3 at = player ? player->GetTransform()->Position() : Vec3(0);
  for (int i = 0; i < cars && bike; ++i) {
    // A ring of rings around the player, clear of each other.
    const float radius = 30.0f + 160.0f * static_cast<float>(i % 40) / 40.0f;
    const float angle = 6.2831853f * static_cast<float>(i / 40) / static_cast<float>((cars + 39) / 40);
    Instantiate(bike, at + Vec3(radius * std::cos(angle), 0.6f, radius * std::sin(angle)), Quat(1, 0, 0, 0));
  }
  for (int i = 0; i < 10; ++i) runtime.Tick(kDt);  // every copy starts and freezes

  int frozen = 0;
  for (Rigidbody* body : FindObjectsOfType<Rigidbody>()) frozen += body->IsKinematic();
  for (auto _ : state) runtime.Tick(kDt);
  state.counters["frozen_bodies"] = frozen;
  state.counters["per_car_ns"] = benchmark::Counter(
      static_cast<double>(cars), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GameFrameWithFrozenCars)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

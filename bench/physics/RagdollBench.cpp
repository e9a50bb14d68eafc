// One physics step with twenty jointed figures lying collapsed on the ground,
// from the real figure template (its physics components; the game's own
// components are not part of this benchmark and are skipped on loading).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/content/AssetDatabase.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

using namespace Engine;

namespace {

constexpr float kDt = 0.02f;

void BM_StepCollapsedRagdolls(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Runtime rt;
  RegisterComponentTypes<Rigidbody, BoxCollider, SphereCollider, CapsuleCollider, HingeJoint, ConeTwistJoint>();
  GameObject* figure = AssetDatabase::Get().LoadTemplate("templates/enemies/figure.json");
  if (!figure) {
    state.SkipWithError("no figure template");
    return;
  }
  auto* g = GameObject::Create("Ground");
  g->GetTransform()->SetPosition({0, -0.5f, 0});
  g->AddComponent<BoxCollider>()->SetSize({100, 1, 100});
  const int count = static_cast<int>(state.range(0));
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < count; ++i) {
    const Vec3 at(static_cast<float>(i % 5) * 3.0f - 6, 0, static_cast<float>(i / 5) * 3.0f - 6);
    GameObject* f = Instantiate(figure, at, Math::AngleAxis(static_cast<float>(i) * 37.0f, Math::kUp));
    for (Rigidbody* rb : f->GetComponentsInChildren<Rigidbody>()) {
      rb->SetIsKinematic(false);
      rb->SetUseGravity(true);
      bodies.push_back(rb);
    }
    // A push at the chest, as a shot gives, so each falls its own way.
    f->GetTransform()
        ->Find("Hips/Spine")
        ->GetGameObject()
        ->GetComponent<Rigidbody>()
        ->AddForce(f->GetTransform()->Rotation() * Vec3(0, 0, -25), ForceMode::Impulse);
  }
  for (int i = 0; i < 300; ++i) rt.Tick(kDt);  // six seconds: collapsed and lying still
  for (auto _ : state) rt.Tick(kDt);
  int awake = 0;
  float speed = 0, spin = 0;
  for (Rigidbody* rb : bodies) {
    awake += rb->IsSleeping() ? 0 : 1;
    speed = std::max(speed, glm::length(rb->Velocity()));
    spin = std::max(spin, glm::length(rb->AngularVelocity()));
  }
  // How many bodies still simulate, and the fastest of them (m/s, rad/s).
  state.counters["speed"] = speed;
  state.counters["spin"] = spin;
  state.counters["bodies"] = static_cast<double>(bodies.size());
  state.counters["awake"] = awake;
}
BENCHMARK(BM_StepCollapsedRagdolls)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace

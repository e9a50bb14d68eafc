// Installing one car part on a car: the slot takes it, its body goes, the
// car's conditions and wheels are re-validated and the car's compound body is
// rebuilt with the part's collider. Budget: 0.5 ms.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/vehicle/CarConditionsV2.h"
#include "game/vehicle/CarControllerV2.h"
#include "game/vehicle/CarPartBase.h"
#include "game/vehicle/CarPartPlacement.h"
#include "game/vehicle/CarPartsState.h"

using namespace Engine;
using namespace Rustwind;

namespace {

// Times fitting a part into a slot of a car, first the installation alone and then the full round
// trip with removal. Both benchmarks build a car whose slot is a child object with an ID, and a
// separate part with its own body. A pass writes that ID into the part, calls Place, and syncs
// transforms so that the physics side of the change is counted too. Free followed by another sync
// returns the part to its loose state, which the next pass relies on.
GameObject* Child(const char* name, GameObject* parent, const Vec3& local) {
  GameObject* go = GameObject::Create(name);
  go->GetTransform()->SetParent(parent->GetTransform(), false);
  go->GetTransform()->SetLocalPosition(local);
  return go;
}

void BM_InstallPart(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Runtime rt;
  GameObject* ground = GameObject::Create("Ground");
  ground->GetTransform()->SetPosition(Vec3(0, -0.5f, 0));
  ground->AddComponent<BoxCollider>()->SetSize(Vec3(100, 1, 100));

  // A car whose body already holds a dozen pieces besides its own box.
  GameObject* car = GameObject::Create("Car");
  // The car stays inactive until its wheel lists, panels and slot are in place, so it is switched
  // on as a complete vehicle.
  car->SetActive(false);
  car->GetTransform()->SetPosition(Vec3(0, 1, 0));
  car->AddComponent<Rigidbody>()->SetMass(1000);
  car->AddComponent<BoxCollider>()->SetSize(Vec3(1.8f, 0.5f, 4));
  auto* conditions = car->AddComponent<CarConditionsV2>();
  car->AddComponent<CarPartsState>();
  auto* controller = car->AddComponent<CarControllerV2>();
  std::vector<WheelCollider*> wheels;
  // The parity of i picks the side and i < 2 the axle: 0 is at x -0.9, z 1.4 and 3 at x 0.9, z
  // -1.4. The front and rear lists below depend on this order.
  for (int i = 0; i < 4; ++i)
    wheels.push_back(
        Child("Wheel", car, Vec3(i % 2 ? 0.9f : -0.9f, -0.3f, i < 2 ? 1.4f : -1.4f))->AddComponent<WheelCollider>());
  controller->Wheels().FrontWheels = {wheels[0], wheels[1]};
  controller->Wheels().RearWheels = {wheels[2], wheels[3]};
  // Three columns at x -0.6, 0 and 0.6 by four rows at z -1.35, -0.45, 0.45 and 1.35; i / 3 is an
  // integer division.
  for (int i = 0; i < 12; ++i)
    Child("Panel", car, Vec3((i % 3 - 1) * 0.6f, 0.4f, (i / 3 - 1.5f) * 0.9f))
        ->AddComponent<BoxCollider>()
        ->SetSize(Vec3(0.5f, 0.1f, 0.8f));
  GameObject* slotGo = Child("WheelFL", car, Vec3(-1.2f, -0.3f, 1.4f));
  slotGo->AddComponent<BoxCollider>()->SetSize(Vec3(0.5f));
  slotGo->AddComponent<CarPlacementV2>()->ID = "slot-FL";
  car->SetActive(true);

  GameObject* partGo = GameObject::Create("WheelFL");
  partGo->SetActive(false);
  // The ground's top is at y 0, so a 0.6 box centred at 0.3 just rests on it, clear of the car.
  partGo->GetTransform()->SetPosition(Vec3(-3, 0.3f, 0));
  partGo->AddComponent<Rigidbody>()->SetMass(20);
  partGo->AddComponent<BoxCollider>()->SetSize(Vec3(0.6f));
  partGo->AddComponent<MeshRenderer>()->AddMaterial(Material("Rubber"));
  auto* part = partGo->AddComponent<CarPartBase>();
  part->ID = "part-FL";
  part->IsCondition = true;
  // The check inside the loop looks for this same condition on the car, so the two must change
  // together.
  part->Condition = CarCondition::WheelFrontLeft;
  partGo->SetActive(true);
  rt.Tick(0.02f);

  for (auto _ : state) {
    // Must equal the slot's ID. It is set again on every pass, so the loop does not depend on what
    // Free leaves in it.
    part->AttachedID = "slot-FL";
    part->Place(false);
    Physics::SyncTransforms();  // the compound rebuilt with the part in it
    // The check and the removal are kept off the clock, so only the installation and its sync are
    // measured.
    state.PauseTiming();
    if (!part->IsPlaced() || !conditions->HasCondition(CarCondition::WheelFrontLeft)) {
      state.SkipWithError("the part was not installed");
      // SkipWithError does not leave the loop by itself.
      break;
    }
    part->Free();
    // Syncing while the timer is paused keeps the cost of the removal out of the next timed
    // installation.
    Physics::SyncTransforms();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InstallPart)->Unit(benchmark::kMicrosecond);

// Taking it off again: slot and car let go, the part gets a body of its own.
void BM_InstallAndRemovePart(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Runtime rt;
  GameObject* car = GameObject::Create("Car");
  car->SetActive(false);
  car->AddComponent<Rigidbody>()->SetMass(1000);
  car->AddComponent<BoxCollider>()->SetSize(Vec3(1.8f, 0.5f, 4));
  car->AddComponent<CarConditionsV2>();
  car->AddComponent<CarPartsState>();
  car->AddComponent<CarControllerV2>();
  GameObject* slotGo = Child("Door", car, Vec3(-1, 0, 0));
  slotGo->AddComponent<CarPlacementV2>()->ID = "slot-door";
  car->SetActive(true);
  GameObject* partGo = GameObject::Create("Door");
  partGo->SetActive(false);
  partGo->AddComponent<Rigidbody>();
  partGo->AddComponent<BoxCollider>();
  auto* part = partGo->AddComponent<CarPartBase>();
  partGo->SetActive(true);
  // The timer is never paused here, so the result covers both directions and both syncs.
  for (auto _ : state) {
    part->AttachedID = "slot-door";
    part->Place(false);
    Physics::SyncTransforms();
    part->Free();
    Physics::SyncTransforms();
  }
}
BENCHMARK(BM_InstallAndRemovePart)->Unit(benchmark::kMicrosecond);

}  // namespace

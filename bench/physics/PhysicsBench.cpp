// Physics budgets: one step of a busy scene with real contacts (near the start
// and 1,000 km down the road), a body leaving and rejoining the simulation,
// the step that moves the origin, ray casts, and the car step next to
// Bullet's own ray-cast vehicle of the same mass and wheel count.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/WheelCollider.h"

using namespace Engine;

namespace {

constexpr float kDt = 0.02f;

void Ground(float size) {
  auto* g = GameObject::Create("Ground");
  g->GetTransform()->SetPosition({0, -0.5f, 0});
  g->AddComponent<BoxCollider>()->SetSize({size, 1, size});
}

// Crates stacked two high (resting on each other and the ground, asleep after
// settling) and bodies dropped onto them from a few metres: they fall, hit the
// stacks and each other, pile up and come to rest; every 100 steps (2 s) they
// are dropped again. `at` moves the whole scene down the road.
struct BusyScene {
  std::vector<Rigidbody*> movers;
  std::vector<Rigidbody*> crates;
  Vec3 at{0.0f};
  int stepsSinceDrop = 0;
  std::minstd_rand random{7};
  float Range(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); }
};

void DropMovers(BusyScene& scene) {
  const float half = std::sqrt(static_cast<float>(scene.crates.size()) / 2) * 1.5f;
  for (Rigidbody* rb : scene.movers) {
    rb->GetTransform()->SetPositionAndRotation(
        scene.at + Vec3(scene.Range(-half, half), scene.Range(3.0f, 6.0f), scene.Range(-half, half)), Math::Identity());
    rb->SetVelocity({scene.Range(-3.0f, 3.0f), 0, scene.Range(-3.0f, 3.0f)});
    rb->SetAngularVelocity({0, 0, 0});
    rb->WakeUp();
  }
  scene.stepsSinceDrop = 0;
}

BusyScene BuildBusyScene(Runtime& rt, int resting, int moving, const Vec3& at = Vec3(0.0f)) {
  Log::SetConsoleEnabled(false);
  BusyScene scene;
  scene.at = at;
  auto* player = GameObject::Create("Player");
  player->GetTransform()->SetPosition(at + Vec3(0, 1.7f, 0));
  Physics::SetFocus(player->GetTransform());
  auto* g = GameObject::Create("Ground");
  g->GetTransform()->SetPosition(at + Vec3(0, -0.5f, 0));
  g->AddComponent<BoxCollider>()->SetSize({600, 1, 600});
  const int stacks = resting / 2;
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(stacks))));
  for (int i = 0; i < resting; ++i) {
    const int stack = i / 2, level = i % 2;
    auto* o = GameObject::Create("Crate");
    o->GetTransform()->SetPosition(at + Vec3(static_cast<float>(stack % side - side / 2) * 3,
                                             0.5f + static_cast<float>(level),
                                             static_cast<float>(stack / side - side / 2) * 3));
    o->AddComponent<BoxCollider>();
    scene.crates.push_back(o->AddComponent<Rigidbody>());
  }
  for (int i = 0; i < 300; ++i) rt.Tick(kDt);
  for (int i = 0; i < moving; ++i) {
    auto* o = GameObject::Create("Mover");
    if (i % 2) o->AddComponent<SphereCollider>()->SetRadius(0.4f);
    else o->AddComponent<BoxCollider>()->SetSize({0.6f, 0.6f, 0.6f});
    scene.movers.push_back(o->AddComponent<Rigidbody>());
  }
  DropMovers(scene);
  rt.Tick(kDt);
  return scene;
}

// One physics step of the busy scene; args: resting crates, moving bodies, distance down the road (km).
void BM_StepRestingAndMovingBodies(benchmark::State& state) {
  Runtime rt;
  BusyScene scene = BuildBusyScene(rt, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                                   Vec3(static_cast<float>(state.range(2)) * 1000.0f, 0, 0));
  PhysicsWorld& world = PhysicsWorld::Get();
  int contacts = 0;
  for (auto _ : state) {
    world.FixedStep(kDt);
    if (++scene.stepsSinceDrop == 100) {
      state.PauseTiming();
      contacts = world.Impl().world->getDispatcher()->getNumManifolds();
      DropMovers(scene);
      state.ResumeTiming();
    }
  }
  state.counters["manifolds"] = contacts;
}
BENCHMARK(BM_StepRestingAndMovingBodies)
    ->Args({500, 100, 0})
    ->Args({500, 100, 1000})
    ->Args({2000, 400, 0})
    ->Args({2000, 400, 1000})
    ->Iterations(500)  // whole drop cycles, so every run sees the same mix of falling, impact and rest
    ->Unit(benchmark::kMicrosecond);

// Taking one crate's body out of the simulation and putting it back (the
// distance freeze), in a small and a large world.
void BM_BodyOutAndBack(benchmark::State& state) {
  Runtime rt;
  BusyScene scene = BuildBusyScene(rt, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  auto& impl = PhysicsWorld::Get().Impl();
  size_t i = 0;
  for (auto _ : state) {
    Rigidbody* rb = scene.crates[i++ % scene.crates.size()];
    rb->SetEnabled(false);
    impl.Flush();  // its collider becomes static
    rb->SetEnabled(true);
    impl.Flush();  // and joins the body again
  }
}
BENCHMARK(BM_BodyOutAndBack)->Args({500, 100})->Args({2000, 400})->Unit(benchmark::kMicrosecond);

// The step in which the origin moves (the player crossed a kilometre), 2,400 bodies.
void BM_StepWithOriginShift(benchmark::State& state) {
  Runtime rt;
  BusyScene scene = BuildBusyScene(rt, 2000, 400);
  Transform* player = Physics::Focus();
  PhysicsWorld& world = PhysicsWorld::Get();
  float x = 0;
  for (auto _ : state) {
    x = x == 0 ? 2100.0f : 0.0f;  // past the shift distance and back
    player->SetPosition({x, 1.7f, 0});
    world.FixedStep(kDt);
  }
  state.counters["shifts"] = static_cast<double>(world.OriginShifts());
}
BENCHMARK(BM_StepWithOriginShift)->Unit(benchmark::kMicrosecond);

void BM_ThousandRaycasts(benchmark::State& state) {
  Runtime rt;
  BuildBusyScene(rt, 500, 100);
  Random::InitState(7);
  std::vector<Vec3> origins;
  for (int i = 0; i < 1000; ++i) origins.push_back({Random::Range(-40.0f, 40.0f), 10, Random::Range(-35.0f, 45.0f)});
  int hits = 0;
  for (auto _ : state) {
    RaycastHit hit;
    for (const Vec3& o : origins) hits += Physics::Raycast(o, {0, -1, 0}, hit, 20) ? 1 : 0;
  }
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_ThousandRaycasts)->Unit(benchmark::kMicrosecond);

constexpr float kCarMass = 1200;
constexpr float kGround = 200;  // Bullet's own vehicle rays lose much larger boxes
constexpr int kRunSteps = 250;  // then back to the start at rest

void BM_CarStepWheelColliders(benchmark::State& state) {
  Runtime rt;
  Log::SetConsoleEnabled(false);
  Ground(kGround);
  auto* car = GameObject::Create("Car");
  car->GetTransform()->SetPosition({0, 0.75f, 0});
  car->AddComponent<BoxCollider>()->SetSize({2, 1, 4});
  auto* body = car->AddComponent<Rigidbody>();
  body->SetMass(kCarMass);
  std::vector<WheelCollider*> wheels;
  for (Vec3 p :
       {Vec3(-0.9f, -0.35f, 1.4f), Vec3(0.9f, -0.35f, 1.4f), Vec3(-0.9f, -0.35f, -1.4f), Vec3(0.9f, -0.35f, -1.4f)}) {
    auto* o = GameObject::Create("Wheel");
    o->GetTransform()->SetParent(car->GetTransform(), false);
    o->GetTransform()->SetLocalPosition(p);
    auto* w = o->AddComponent<WheelCollider>();
    w->SetRadius(0.35f);
    w->SetSuspensionDistance(0.2f);
    w->SetMotorTorque(125);
    wheels.push_back(w);
  }
  for (int i = 0; i < 50; ++i) rt.Tick(kDt);
  PhysicsWorld& world = PhysicsWorld::Get();
  int n = 0;
  for (auto _ : state) {
    world.FixedStep(kDt);
    if (++n % kRunSteps == 0) {  // back to the start so the car stays on the ground
      state.PauseTiming();
      state.counters["speed"] = glm::length(body->Velocity());
      state.counters["height"] = car->GetTransform()->Position().y;
      car->GetTransform()->SetPositionAndRotation({0, 0.75f, 0}, Math::Identity());
      body->SetVelocity({0, 0, 0});
      body->SetAngularVelocity({0, 0, 0});
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_CarStepWheelColliders)->Unit(benchmark::kMicrosecond);

void BM_CarStepBulletRaycastVehicle(benchmark::State& state) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.81f, 0));
  btBoxShape groundShape(btVector3(kGround / 2, 0.5f, kGround / 2));
  btRigidBody ground(0, nullptr, &groundShape);
  ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
  world.addRigidBody(&ground);
  btBoxShape chassisShape(btVector3(1, 0.5f, 2));
  btVector3 inertia;
  chassisShape.calculateLocalInertia(kCarMass, inertia);
  btDefaultMotionState motion(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.75f, 0)));
  btRigidBody chassis(kCarMass, &motion, &chassisShape, inertia);
  chassis.setActivationState(DISABLE_DEACTIVATION);
  world.addRigidBody(&chassis);
  btRaycastVehicle::btVehicleTuning tuning;
  tuning.m_suspensionStiffness = 40;  // per unit of chassis mass: holds the chassis off the ground like ours
  tuning.m_suspensionCompression = 2.0f;
  tuning.m_suspensionDamping = 2.5f;
  btDefaultVehicleRaycaster raycaster(&world);
  btRaycastVehicle vehicle(tuning, &chassis, &raycaster);
  vehicle.setCoordinateSystem(0, 1, 2);
  world.addAction(&vehicle);
  for (btVector3 p : {btVector3(-0.9f, -0.35f, 1.4f), btVector3(0.9f, -0.35f, 1.4f), btVector3(-0.9f, -0.35f, -1.4f),
                      btVector3(0.9f, -0.35f, -1.4f)})
    vehicle.addWheel(p, btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.2f, 0.35f, tuning, p.z() > 0);
  for (int i = 0; i < 4; ++i) vehicle.applyEngineForce(125 / 0.35f, i);
  for (int i = 0; i < 50; ++i) world.stepSimulation(kDt, 0, kDt);
  int n = 0;
  for (auto _ : state) {
    world.stepSimulation(kDt, 0, kDt);
    if (++n % kRunSteps == 0) {
      state.PauseTiming();
      state.counters["speed"] = chassis.getLinearVelocity().length();
      state.counters["height"] = chassis.getWorldTransform().getOrigin().y();
      chassis.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.75f, 0)));
      motion.setWorldTransform(chassis.getWorldTransform());
      chassis.setLinearVelocity(btVector3(0, 0, 0));
      chassis.setAngularVelocity(btVector3(0, 0, 0));
      state.ResumeTiming();
    }
  }
  world.removeAction(&vehicle);
  world.removeRigidBody(&chassis);
  world.removeRigidBody(&ground);
}
BENCHMARK(BM_CarStepBulletRaycastVehicle)->Unit(benchmark::kMicrosecond);

}  // namespace

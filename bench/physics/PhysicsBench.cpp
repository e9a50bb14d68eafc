// Physics budgets: one step of a busy scene, ray casts into it, and the car
// step next to Bullet's own ray-cast vehicle of the same mass and wheel count.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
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

// 500 crates resting on the ground (asleep after settling) and 100 moving bodies above them.
void BuildBusyScene(Runtime& rt) {
  Log::SetConsoleEnabled(false);
  Ground(400);
  for (int i = 0; i < 500; ++i) {
    auto* o = GameObject::Create("Crate");
    o->GetTransform()->SetPosition({static_cast<float>(i % 25) * 3 - 36, 0.5f, static_cast<float>(i / 25) * 3 - 30});
    o->AddComponent<BoxCollider>();
    o->AddComponent<Rigidbody>();
  }
  for (int i = 0; i < 300; ++i) rt.Tick(kDt);
  Random::InitState(7);
  for (int i = 0; i < 100; ++i) {
    auto* o = GameObject::Create("Mover");
    o->GetTransform()->SetPosition({Random::Range(-30.0f, 30.0f), Random::Range(4.0f, 8.0f), Random::Range(-30.0f, 30.0f)});
    o->AddComponent<SphereCollider>()->SetRadius(0.4f);
    auto* rb = o->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetVelocity({Random::Range(-3.0f, 3.0f), 0, Random::Range(-3.0f, 3.0f)});
  }
  rt.Tick(kDt);
}

void BM_StepRestingAndMovingBodies(benchmark::State& state) {
  Runtime rt;
  BuildBusyScene(rt);
  PhysicsWorld& world = PhysicsWorld::Get();
  for (auto _ : state) world.FixedStep(kDt);
}
BENCHMARK(BM_StepRestingAndMovingBodies)->Unit(benchmark::kMicrosecond);

void BM_ThousandRaycasts(benchmark::State& state) {
  Runtime rt;
  BuildBusyScene(rt);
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
constexpr int kRunSteps = 250; // then back to the start at rest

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
  for (Vec3 p : {Vec3(-0.9f, -0.35f, 1.4f), Vec3(0.9f, -0.35f, 1.4f), Vec3(-0.9f, -0.35f, -1.4f), Vec3(0.9f, -0.35f, -1.4f)}) {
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

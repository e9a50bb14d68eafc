#pragma once
// Small scene builders shared by the physics tests.
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/WheelCollider.h"

namespace PhysicsTest {

inline constexpr float kDt = 0.02f;

inline void Steps(Engine::Runtime& rt, int n) {
  for (int i = 0; i < n; ++i) rt.Tick(kDt);
}

inline Engine::GameObject* Ground(float size = 200) {
  auto* g = Engine::GameObject::Create("Ground");
  g->GetTransform()->SetPosition({0, -0.5f, 0});
  g->AddComponent<Engine::BoxCollider>()->SetSize({size, 1, size});
  return g;
}

inline Engine::Rigidbody* Box(const Engine::Vec3& pos, const Engine::Vec3& size = {1, 1, 1}, float mass = 1,
                              const char* name = "Box") {
  auto* o = Engine::GameObject::Create(name);
  o->GetTransform()->SetPosition(pos);
  o->AddComponent<Engine::BoxCollider>()->SetSize(size);
  auto* rb = o->AddComponent<Engine::Rigidbody>();
  rb->SetMass(mass);
  return rb;
}

}  // namespace PhysicsTest

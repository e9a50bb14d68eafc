/*
 * Sets up scenes for the physics tests and records what the engine reports back. The tests
 * construct a Runtime before anything else, place colliders and bodies with the builders, and
 * advance it in equal time steps. A ContactLog added to an object gathers its contact reports in
 * arrival order, ready to be counted or compared with an expected list.
 */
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

// 50 steps make one simulated second, so Steps(rt, 50) runs for 1 s. Changing this value changes
// how long every step count in the tests lasts.
inline constexpr float kDt = 0.02f;

inline void Steps(Engine::Runtime& rt, int n) {
  for (int i = 0; i < n; ++i) rt.Tick(kDt);
}

// The slab is 1 m thick and centred at y = -0.5, which puts its top face at y = 0.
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

namespace PhysicsTest {

// Records every report it receives, in order, as "Kind:OtherObjectName".
class ContactLog final : public Engine::Component, public Engine::IContactListener {
  RW_COMPONENT(ContactLog)
 public:
  std::vector<std::string> events;
  std::vector<Engine::Collision> collisions;
  void OnTriggerEnter(Engine::Collider* c) override { Add("TriggerEnter", c); }
  void OnTriggerStay(Engine::Collider* c) override { Add("TriggerStay", c); }
  void OnTriggerExit(Engine::Collider* c) override { Add("TriggerExit", c); }
  void OnCollisionEnter(const Engine::Collision& c) override { AddCollision("CollisionEnter", c); }
  void OnCollisionStay(const Engine::Collision& c) override { AddCollision("CollisionStay", c); }
  void OnCollisionExit(const Engine::Collision& c) override { AddCollision("CollisionExit", c); }
  // The colon belongs to the match, so "Trigger" does not count "TriggerEnter:A". Searching
  // backwards from position 0 can match at the start only.
  int Count(const std::string& kind) const {
    int n = 0;
    for (auto& e : events)
      if (e.rfind(kind + ":", 0) == 0) ++n;
    return n;
  }
  // Events with consecutive repeats folded: Enter, Stay, Stay, Exit -> Enter, Stay, Exit.
  std::vector<std::string> Folded() const {
    // Only neighbours are compared: a second Enter after an Exit stays in the list.
    std::vector<std::string> out;
    for (auto& e : events)
      if (out.empty() || out.back() != e) out.push_back(e);
    return out;
  }

 private:
  void Add(const char* kind, Engine::Collider* c) {
    events.push_back(std::string(kind) + ":" + c->GetGameObject()->Name());
  }
  // Trigger reports add to events alone, so the indices of events and collisions need not agree.
  void AddCollision(const char* kind, const Engine::Collision& c) {
    events.push_back(std::string(kind) + ":" + c.collider->GetGameObject()->Name());
    collisions.push_back(c);
  }
};

}  // namespace PhysicsTest

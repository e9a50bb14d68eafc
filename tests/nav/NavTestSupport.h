#pragma once
// Small scenes for the navigation tests: ground, walls, agents, and frames
// that give the build worker time.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"

namespace NavTest {

using namespace Engine;

inline constexpr float kDt = 1.0f / 60.0f;

// A flat ground slab with its top at y = 0, centred at (x, z).
inline GameObject* Ground(float x = 0, float z = 0, Vec3 size = {200, 1, 200}, Transform* parent = nullptr) {
  auto* g = GameObject::Create("Ground");
  if (parent) g->GetTransform()->SetParent(parent, false);
  g->GetTransform()->SetLocalPosition({x, -0.5f, z});
  g->AddComponent<BoxCollider>()->SetSize(size);
  return g;
}

// A box standing on the ground, centred at (x, z).
inline GameObject* Block(float x, float z, Vec3 size, Transform* parent = nullptr) {
  auto* b = GameObject::Create("Block");
  if (parent) b->GetTransform()->SetParent(parent, false);
  b->GetTransform()->SetLocalPosition({x, size.y / 2, z});
  b->AddComponent<BoxCollider>()->SetSize(size);
  return b;
}

inline NavMeshAgent* Agent(const Vec3& local, Transform* parent = nullptr) {
  auto* o = GameObject::Create("Agent");
  if (parent) o->GetTransform()->SetParent(parent, false);
  o->GetTransform()->SetLocalPosition(local);
  return o->AddComponent<NavMeshAgent>();
}

// Frames until `done` holds (true) or `limit` frames passed (false); the
// build worker gets a moment each frame.
template <class Done>
bool FramesUntil(Runtime& rt, Done done, int limit = 1200) {
  for (int i = 0; i < limit; ++i) {
    if (done()) return true;
    rt.Tick(kDt);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return done();
}

inline bool BuildTiles(Runtime& rt, std::initializer_list<IVec2> tiles) {
  NavMesh& mesh = NavMesh::Get();
  for (IVec2 t : tiles) mesh.RequestTile(t);
  return FramesUntil(rt, [&] {
    for (IVec2 t : tiles)
      if (!mesh.HasTile(t) || mesh.PendingCount() > 0) return false;
    return true;
  });
}

// Paths keep the agent's radius from walls along their sides; around a
// corner the simplified outline may cut in, but never nearer than this (m).
inline constexpr float kCornerClearance = 0.05f;

// Whether the segment a -> b passes within `clearance` of the box centred at
// (cx, cz) with the given half extents (in x and z).
inline bool SegmentTouchesBox(Vec3 a, Vec3 b, float cx, float cz, float hx, float hz, float clearance) {
  for (int i = 0; i <= 200; ++i) {
    const Vec3 p = glm::mix(a, b, static_cast<float>(i) / 200.0f);
    const float dx = std::max(std::abs(p.x - cx) - hx, 0.0f), dz = std::max(std::abs(p.z - cz) - hz, 0.0f);
    if (std::hypot(dx, dz) < clearance) return true;
  }
  return false;
}

}  // namespace NavTest

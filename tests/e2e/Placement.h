#pragma once
// Whether a body of the real content starts inside another collider: each of
// its solid colliders, shrunk by a resting tolerance, against every solid
// collider outside its own hierarchy.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "tests/e2e/GameRun.h"

namespace E2E {

// Shapes shrink by this much before the overlap query: resting contact passes.
constexpr float kRestingTolerance = 0.03f;

inline std::string PathOf(const GameObject* o) {
  std::string path = o->Name();
  for (const GameObject* p = o->ParentObject(); p; p = p->ParentObject()) path = p->Name() + "/" + path;
  return path;
}

// Solid colliders that overlap the collider c by more than the tolerance.
inline std::vector<Collider*> OverlapsOf(const Collider* c) {
  const ColliderShape shape = c->Shape();
  const Transform* t = c->GetTransform();
  const Vec3 scale = glm::abs(t->LossyScale());
  const Vec3 center = t->TransformPoint(shape.center);
  const auto ignore = QueryTriggerInteraction::Ignore;
  switch (shape.kind) {
    case ColliderShape::Kind::Box:
      return Physics::OverlapBox(center, glm::max(shape.size * scale * 0.5f - kRestingTolerance, Vec3(0.001f)),
                                 t->Rotation(), Layers::kAllLayers, ignore);
    case ColliderShape::Kind::Sphere:
      return Physics::OverlapSphere(
          center, std::max(shape.radius * std::max({scale.x, scale.y, scale.z}) - kRestingTolerance, 0.001f),
          Layers::kAllLayers, ignore);
    case ColliderShape::Kind::Capsule: {
      // A row of spheres along the axis fills the capsule.
      const int axis = shape.direction;
      const float radius = shape.radius * std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
      const float half = std::max(shape.height * scale[axis] * 0.5f - radius, 0.0f);
      Vec3 dir(0.0f);
      dir[axis] = 1;
      dir = t->Rotation() * dir;
      std::vector<Collider*> out;
      const int steps = std::max(1, static_cast<int>(std::ceil(2 * half / (radius * 0.5f))));
      for (int i = 0; i <= steps; ++i) {
        const Vec3 p = center + dir * (-half + 2 * half * static_cast<float>(i) / static_cast<float>(steps));
        for (Collider* hit :
             Physics::OverlapSphere(p, std::max(radius - kRestingTolerance, 0.001f), Layers::kAllLayers, ignore))
          if (std::find(out.begin(), out.end(), hit) == out.end()) out.push_back(hit);
      }
      return out;
    }
    default: {
      // Meshes: their world box, which is stricter than the shape itself.
      const Bounds b = c->GetBounds();
      return Physics::OverlapBox(b.center, glm::max(b.extents - kRestingTolerance, Vec3(0.001f)), Math::Identity(),
                                 Layers::kAllLayers, ignore);
    }
  }
}

// "<object> inside <other>" for every solid collider of root that starts inside
// a collider outside root's own hierarchy.
inline std::vector<std::string> StartsInside(const GameObject* root) {
  std::vector<std::string> problems;
  Physics::SyncTransforms();
  for (Collider* c : root->GetComponentsInChildren<Collider>()) {
    if (!c->Enabled() || c->IsTrigger()) continue;
    for (Collider* other : OverlapsOf(c)) {
      if (other->GetTransform()->IsChildOf(root->GetTransform())) continue;  // its own colliders
      problems.push_back(PathOf(c->GetGameObject()) + " inside " + PathOf(other->GetGameObject()));
    }
  }
  return problems;
}

inline std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += "  " + l + "\n";
  return out;
}

}  // namespace E2E

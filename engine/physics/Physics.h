#pragma once
// Scene queries and global physics settings. Queries see the world as of the
// last physics step or the last change of a collider; call SyncTransforms
// first to see transforms moved since then.
//
// Triggers: queries hit trigger colliders unless told otherwise
// (QueriesHitTriggers() starts true); pass QueryTriggerInteraction::Ignore to
// look through them.

#include <limits>
#include <vector>

#include "engine/physics/PhysicsTypes.h"

namespace Engine {

class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  // First hit along the ray within maxDistance (direction need not be unit length).
  static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = kInfinity,
                      uint32_t layerMask = Layers::kDefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                      uint32_t layerMask = Layers::kDefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Every collider along the ray, nearest first.
  static std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                                            uint32_t layerMask = Layers::kDefaultRaycastLayers,
                                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Colliders touching or inside the volume, in no particular order.
  static std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, uint32_t layerMask = Layers::kAllLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static std::vector<Collider*> OverlapBox(const Vec3& center, const Vec3& halfExtents,
                                           const Quat& orientation = Math::Identity(),
                                           uint32_t layerMask = Layers::kAllLayers,
                                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  // Per pair of colliders; kept while both exist (also across disabling).
  static void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
  static bool GetIgnoreCollision(const Collider* a, const Collider* b);
  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);

  static Vec3 Gravity();
  static void SetGravity(const Vec3& g);
  static bool QueriesHitTriggers();
  static void SetQueriesHitTriggers(bool hit);

  // Pushes moved transforms and changed colliders into the simulation now.
  static void SyncTransforms();

  // Where the simulation keeps its precision: it is rebased near this object
  // (the player, say). Unset, it is the active object tagged "MainCamera";
  // null returns to that. Positions in and out stay world positions.
  static void SetFocus(Transform* focus);
  static Transform* Focus();
};

}  // namespace Engine

#pragma once
// Private to the physics layer: which colliders may touch. The layer matrix,
// the pairs told to ignore each other, and whether queries see triggers.

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/physics/PhysicsTypes.h"

namespace Engine::PhysicsDetail {

class CollisionFilter {
 public:
  CollisionFilter() {
    for (auto& m : layerCollides_) m = 0xffffffffu;
  }

  // Key of an unordered collider pair: the lower instance id in the high half.
  static uint64_t PairKey(uint32_t x, uint32_t y) {
    if (x > y) std::swap(x, y);
    return (static_cast<uint64_t>(x) << 32) | y;
  }

  // Whether colliders on these layers, with these instance ids, may touch.
  bool Allowed(int layerA, int layerB, uint32_t idA, uint32_t idB) const {
    if (!(layerCollides_[layerA & 31] & (1u << (layerB & 31)))) return false;
    if (!ignoredPairs_.empty() && ignoredPairs_.count(PairKey(idA, idB))) return false;
    return true;
  }

  // Returns whether the pair was ignored before.
  bool SetIgnored(uint32_t idA, uint32_t idB, bool ignore);
  bool Ignored(uint32_t idA, uint32_t idB) const { return ignoredPairs_.count(PairKey(idA, idB)) > 0; }
  // A destroyed collider's pairs go: only its own entries, nothing scans the whole table.
  void Forget(uint32_t id);

  void SetLayersCollide(int layerA, int layerB, bool collide);
  bool LayersCollide(int layerA, int layerB) const { return (layerCollides_[layerA] & (1u << layerB)) != 0; }

  bool QueriesHitTriggers() const { return queriesHitTriggers_; }
  void SetQueriesHitTriggers(bool hit) { queriesHitTriggers_ = hit; }
  bool TriggerVisible(QueryTriggerInteraction q) const {
    return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && queriesHitTriggers_);
  }

 private:
  uint32_t layerCollides_[32];
  std::unordered_set<uint64_t> ignoredPairs_;
  std::unordered_map<uint32_t, std::vector<uint32_t>> ignoredPartners_;  // instance id -> ids it ignores
  bool queriesHitTriggers_ = true;
};

}  // namespace Engine::PhysicsDetail

// The collision filter (the layer matrix and ignored pairs), the layer names,
// and the game's calls that set them.
#include <algorithm>
#include <array>

#include "engine/core/GameObject.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

namespace PhysicsDetail {

// Returns whether the pair was already ignored before the call, not whether the call succeeded.
// ignoredPairs_ answers lookups, while ignoredPartners_ lists each id's partners for Forget, so
// both must change together.
bool CollisionFilter::SetIgnored(uint32_t ia, uint32_t ib, bool ignore) {
  const uint64_t key = PairKey(ia, ib);
  if (!ignore) {
    if (!ignoredPairs_.erase(key)) return false;
    for (auto [x, y] : {std::pair{ia, ib}, std::pair{ib, ia}})
      if (auto it = ignoredPartners_.find(x); it != ignoredPartners_.end()) {
        std::erase(it->second, y);
        // Empty lists are dropped, so an id has an entry only while it has partners.
        if (it->second.empty()) ignoredPartners_.erase(it);
      }
    return true;
  }
  // A repeated ignore stops here, otherwise the partner lists would gain duplicates.
  if (!ignoredPairs_.insert(key).second) return true;
  ignoredPartners_[ia].push_back(ib);
  ignoredPartners_[ib].push_back(ia);
  return false;
}

// Removes each pair that holds this id by walking its own partner list rather than the whole pair
// set.
void CollisionFilter::Forget(uint32_t id) {
  if (ignoredPartners_.empty()) return;
  auto it = ignoredPartners_.find(id);
  if (it == ignoredPartners_.end()) return;
  for (uint32_t other : it->second) {
    ignoredPairs_.erase(PairKey(id, other));
    if (auto o = ignoredPartners_.find(other); o != ignoredPartners_.end()) {
      std::erase(o->second, id);
      if (o->second.empty()) ignoredPartners_.erase(o);
    }
  }
  // Erased last, because the loop above is still reading this entry's list.
  ignoredPartners_.erase(it);
}

// Writes both rows to keep the matrix symmetric: separating layers 2 and 5 clears bit 5 of row 2
// and bit 2 of row 5. The layers must be 0..31, which is not checked here.
void CollisionFilter::SetLayersCollide(int layerA, int layerB, bool collide) {
  auto set = [&](int x, int y) {
    if (collide) layerCollides_[x] |= 1u << y;
    else layerCollides_[x] &= ~(1u << y);
  };
  set(layerA, layerB);
  set(layerB, layerA);
}

}  // namespace PhysicsDetail

using namespace PhysicsDetail;

void Physics::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
  if (!a || !b || a == b) return;
  WorldImpl& w = PhysicsWorld::Get().Impl();
  w.filter.SetIgnored(static_cast<uint32_t>(a->GetInstanceID()), static_cast<uint32_t>(b->GetInstanceID()), ignore);
  if (!ignore) return;
  // Drop contacts Bullet already holds for the pair so they push no more.
  ColliderState* sa = a->StateInternal();
  ColliderState* sb = b->StateInternal();
  // A collider with its own collision object uses that one, otherwise its body's; null means there
  // is nothing to clear.
  auto objectOf = [](ColliderState* s) -> const btCollisionObject* {
    if (!s) return nullptr;
    if (s->object) return s->object.get();
    return s->body ? s->body->body.get() : nullptr;
  };
  const btCollisionObject* oa = objectOf(sa);
  const btCollisionObject* ob = objectOf(sb);
  // Works on whole collision objects, so for colliders that are part of bodies the pair passed is
  // the two bodies.
  if (oa && ob) ClearManifolds(*w.world, oa, ob);
}

// Uses Find rather than Get, so asking does not create a world; without one nothing is ignored.
bool Physics::GetIgnoreCollision(const Collider* a, const Collider* b) {
  if (!a || !b) return false;
  PhysicsWorld* pw = PhysicsWorld::Find();
  return pw && pw->Impl().filter.Ignored(static_cast<uint32_t>(a->GetInstanceID()),
                                         static_cast<uint32_t>(b->GetInstanceID()));
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) return;
  PhysicsWorld::Get().Impl().filter.SetLayersCollide(layerA, layerB, !ignore);
}

// A layer out of range reads as not ignored.
bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
  if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) return false;
  return !PhysicsWorld::Get().Impl().filter.LayersCollide(layerA, layerB);
}

bool Physics::QueriesHitTriggers() { return PhysicsWorld::Get().Impl().filter.QueriesHitTriggers(); }
void Physics::SetQueriesHitTriggers(bool hit) { PhysicsWorld::Get().Impl().filter.SetQueriesHitTriggers(hit); }

namespace {
// Built on first use; slots without a name, such as 3, hold an empty string.
std::array<std::string, 32>& LayerNames() {
  static std::array<std::string, 32> names = [] {
    std::array<std::string, 32> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
  }();
  return names;
}
}  // namespace

void LayerMask::SetLayerName(int layer, std::string name) {
  if (layer >= 0 && layer < 32) LayerNames()[static_cast<size_t>(layer)] = std::move(name);
}
std::string LayerMask::LayerToName(int layer) {
  return layer >= 0 && layer < 32 ? LayerNames()[static_cast<size_t>(layer)] : std::string();
}
int LayerMask::NameToLayer(std::string_view name) {
  // An empty name would otherwise match the first unnamed slot.
  if (name.empty()) return -1;
  // When two layers share a name, the lowest one wins.
  for (int i = 0; i < 32; ++i)
    if (LayerNames()[static_cast<size_t>(i)] == name) return i;
  return -1;
}
// With the built-in names, "Water" and "UI" give bits 4 and 5, a mask of 48.
uint32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  uint32_t m = 0;
  for (auto n : names)
    if (int l = NameToLayer(n); l >= 0) m |= 1u << l;
  return m;
}

// Prefers the body's object over the collider's, which may be a different one; null once neither
// reference resolves.
GameObject* Collision::Object() const {
  if (Rigidbody* r = rigidbody.Get()) return r->GetGameObject();
  if (Collider* c = collider.Get()) return c->GetGameObject();
  return nullptr;
}

}  // namespace Engine

/*
 * Keeps loose items in place inside a trigger volume by making them kinematic children of the
 * container. Trigger enter and stay reports lead to Capture; an exit report or the per-frame check
 * leads to Release once the item is equipped. The item list and the map of local positions share
 * the instance id as key and are changed together.
 */
#include "game/vehicle/CarItemContainer.h"

#include <algorithm>

#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/items/Item.h"
#include "game/vehicle/CarControllerV2.h"
#include "game/world/CollectionSpawner.h"

namespace Rustwind {

using namespace Engine;

namespace {

Item* ItemOf(Collider* collider) {
  return collider ? collider->GetGameObject()->GetComponentInParent<Item>(true) : nullptr;
}

}  // namespace

void CarItemContainer::Awake() {
  if (!_triggerCollider) _triggerCollider = GetComponent<BoxCollider>();
  if (BoxCollider* trigger = _triggerCollider.Get()) trigger->SetIsTrigger(true);
  else Log::Warning("[CarItemContainer] " + GetGameObject()->Name() + " has no box collider: nothing is taken in");
  _machineColliders.clear();
  CarControllerV2* car = GetComponentInParent<CarControllerV2>();
  if (!car) return;
  // The container's own trigger is left out. Without a car above, the list stays empty and
  // IgnoreMachine does nothing.
  for (Collider* c : car->GetGameObject()->GetComponentsInChildren<Collider>())
    if (c != _triggerCollider.Get()) _machineColliders.emplace_back(c);
}

bool CarItemContainer::Contains(const Item* item) const {
  return item && std::any_of(_itemsInside.begin(), _itemsInside.end(),
                             [item](const Inside& in) { return in.item.Get() == item; });
}

std::vector<Item*> CarItemContainer::Items() const {
  std::vector<Item*> items;
  for (const Inside& in : _itemsInside)
    if (Item* item = in.item.Get()) items.push_back(item);
  return items;
}

void CarItemContainer::OnTriggerEnter(Collider* other) {
  Item* item = ItemOf(other);
  // Stay reports and items with several colliders bring the same item here repeatedly; the
  // Contains check keeps it to one entry.
  if (!item || item->IsEquipped() || Contains(item)) return;
  Capture(item);
}

// The enter report of an item carried into the bed came while it was in the
// hand; it sends none again when it is let go there.
void CarItemContainer::OnTriggerStay(Collider* other) { OnTriggerEnter(other); }

void CarItemContainer::OnTriggerExit(Collider* other) {
  Item* item = ItemOf(other);
  // An item that isn't equipped stays held even when an exit is reported.
  if (!item || !item->IsEquipped() || !Contains(item)) return;
  Release(item);
}

void CarItemContainer::Capture(Item* item) {
  // The id is stored beside the reference because a destroyed item can no longer be asked for it,
  // and Update needs it to clear the position entry.
  _itemsInside.push_back({item, item->GetInstanceID()});
  if (Rigidbody* body = item->GetBody()) body->SetIsKinematic(true);
  Transform* t = item->GetTransform();
  t->SetParent(GetTransform(), true);
  // Read after the parent change, so the position is in the container's space, as Update writes it
  // back.
  _itemLocalPos[item->GetInstanceID()] = t->LocalPosition();
  IgnoreMachine(item);
  // Loot belongs to the spawner of its segment and would go with it; stowed, it
  // belongs to the car.
  for (CollectionSpawner* spawner : FindObjectsOfType<CollectionSpawner>()) spawner->Forget(item->GetGameObject());
}

void CarItemContainer::IgnoreMachine(Item* item) {
  if (_machineColliders.empty()) return;
  // Ignoring works pair by pair: two item colliders against ten car colliders make twenty calls.
  for (Collider* own : item->GetGameObject()->GetComponentsInChildren<Collider>(true))
    for (const Ref<Collider>& ref : _machineColliders)
      if (Collider* machine = ref.Get()) Physics::IgnoreCollision(own, machine, true);
}

void CarItemContainer::Release(Item* item) {
  _itemLocalPos.erase(item->GetInstanceID());
  std::erase_if(_itemsInside, [item](const Inside& in) { return in.item.Get() == item; });
  if (Rigidbody* body = item->GetBody()) body->SetIsKinematic(false);
  item->GetTransform()->SetParent(nullptr, true);
}

void CarItemContainer::Update() {
  // Items destroyed while inside (used up, or gone with their spawner) drop out.
  std::erase_if(_itemsInside, [this](const Inside& in) {
    // Dead entries go first, since the loops below dereference each item unchecked.
    if (in.item) return false;
    _itemLocalPos.erase(in.id);
    return true;
  });
  for (const Inside& in : _itemsInside) {
    auto at = _itemLocalPos.find(in.id);
    if (at != _itemLocalPos.end()) in.item->GetTransform()->SetLocalPosition(at->second);
  }
  // Release erases from _itemsInside, which would invalidate a loop running over it, so the
  // equipped items are gathered first.
  std::vector<Item*> taken;
  for (const Inside& in : _itemsInside)
    if (in.item->IsEquipped()) taken.push_back(in.item.Get());
  for (Item* item : taken) Release(item);
}

}  // namespace Rustwind

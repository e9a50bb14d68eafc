#pragma once
// A cargo area of a car (a pickup bed or an open trunk): a box trigger that
// takes the loose items dropped into it off the simulation, parents them to the
// car and pins them where they landed, so they ride along without sliding or
// knocking against the car. An item leaves as soon as the player takes it in
// hand again. Items and the car's colliders ignore each other from the first
// capture on, so a taken item is never caught on the bed it came from.

#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsTypes.h"

namespace Rustwind {

class Item;

class CarItemContainer : public Engine::Component, public Engine::IContactListener {
  RW_COMPONENT(CarItemContainer)
 public:
  // After the interaction manager, so an item taken in hand leaves in that frame.
  static constexpr int kExecutionOrder = 10;

  void OnTriggerEnter(Engine::Collider* other) override;
  // An item let go while it already overlapped the bed is taken in as well.
  void OnTriggerStay(Engine::Collider* other) override;
  void OnTriggerExit(Engine::Collider* other) override;

  bool Contains(const Item* item) const;
  // The live items held in the cargo now.
  std::vector<Item*> Items() const;
  size_t MachineColliderCount() const { return _machineColliders.size(); }

  static void Reflect(Engine::FieldList<CarItemContainer>& f) {
    f.Add("_triggerCollider", &CarItemContainer::_triggerCollider);
  }

 protected:
  void Awake() override;
  void Update() override;

 private:
  void Capture(Item* item);
  void Release(Item* item);
  void IgnoreMachine(Item* item);

  Engine::Ref<Engine::BoxCollider> _triggerCollider;
  struct Inside {
    Engine::Ref<Item> item;
    int id = 0;  ///< the item's instance id, still known once it is destroyed
  };
  std::vector<Inside> _itemsInside;
  std::unordered_map<int, Engine::Vec3> _itemLocalPos;  ///< pinned local positions, by instance id
  std::vector<Engine::Ref<Engine::Collider>> _machineColliders;
};

}  // namespace Rustwind

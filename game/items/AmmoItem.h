#pragma once
// A box of cartridges. Aimed at, it shows how many it holds; a gun item whose
// collider enters its trigger takes them all (in hand or not). The emptied box
// stays where it lies.

#include <cstdint>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsTypes.h"
#include "game/interaction/HoldableObject.h"

namespace Rustwind {

class AmmoItem : public HintObject, public Engine::IContactListener {
  RW_COMPONENT(AmmoItem)
 public:
  static constexpr const char* kCollectedEvent = "ammo collected";

  Engine::Event<bool> OnInteract;
  int32_t Ammo = 0;  ///< cartridges in the box

  // Gives the cartridges to the player as loose ammunition (the next gun
  // taken into the hand loads them) and removes the box.
  void Interact();

  void OnTriggerEnter(Engine::Collider* other) override;

  static void Reflect(Engine::FieldList<AmmoItem>& f) {
    f.Add("_body", &AmmoItem::_body);
    f.Add("_customTarget", &AmmoItem::_customTarget);
    f.Add("_hintText", &AmmoItem::_hintText);
    f.Add("Ammo", &AmmoItem::Ammo);
  }

 protected:
  void Awake() override;

 private:
  void UpdateHint();
};

}  // namespace Rustwind

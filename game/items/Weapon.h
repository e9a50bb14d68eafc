#pragma once
// The firing part of a weapon item. Guns derive from it; this base never fires.

#include "engine/core/Engine.h"

namespace Rustwind {

class Weapon : public Engine::Component {
  RW_COMPONENT(Weapon)
 public:
  // Taken into or let out of the hand (the item calls these before its own steps).
  virtual void OnEquip() {}
  virtual void OnDequip() {}
  // Whether a shot can go off now (a round loaded, no reload running).
  virtual bool CanFire() const { return false; }
  virtual void Fire() {}

  static void Reflect(Engine::FieldList<Weapon>&) {}
};

}  // namespace Rustwind

#pragma once
// The firing part of a weapon item: a pause between shots and the damage of a
// hit. Guns derive from it and add a magazine, the hit ray and the flash.

#include "engine/core/Engine.h"

namespace Rustwind {

class Weapon : public Engine::Component {
  RW_COMPONENT(Weapon)
 public:
  float FireTimer = 0;  ///< seconds left until the weapon may fire again; counts down

  // Whether a shot can go off now.
  virtual bool CanFire() const { return FireTimer <= 0; }
  // Only called after CanFire answered true.
  virtual void Fire() { FireTimer = _fireDelay; }
  // Per frame, in scaled time (a pause freezes the timer).
  virtual void Step(float dt) {
    if (FireTimer > 0) FireTimer -= dt;
  }
  // Taken into or let out of the hand (the item calls these before its own steps).
  virtual void OnEquip() {}
  virtual void OnDequip() {}

  float FireDelay() const { return _fireDelay; }
  float BaseDamage() const { return _baseDamage; }

  static void Reflect(Engine::FieldList<Weapon>& f) {
    f.Add("_fireDelay", &Weapon::_fireDelay);
    f.Add("FireTimer", &Weapon::FireTimer);
    f.Add("_baseDamage", &Weapon::_baseDamage);
  }

 protected:
  void Update() override { Step(Engine::Time::DeltaTime()); }

  float _fireDelay = 0.01f;  ///< pause after a shot before the next (s)
  float _baseDamage = 10;    ///< health points taken per hit
};

}  // namespace Rustwind

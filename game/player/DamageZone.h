#pragma once
// A trigger volume that hurts the player at a fixed period while he is inside.
// The period timer runs on across visits.

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsTypes.h"

namespace Rustwind {

class FPSController;

class DamageZone : public Engine::Component, public Engine::IContactListener {
  RW_COMPONENT(DamageZone)
 public:
  void OnTriggerEnter(Engine::Collider* other) override;
  void OnTriggerExit(Engine::Collider* other) override;

  void SetPeriod(float periodDelay, float damage) {
    _periodDelay = periodDelay;
    _damage = damage;
  }

  static void Reflect(Engine::FieldList<DamageZone>& f);

 protected:
  void Update() override;

 private:
  float _periodDelay = 0;  ///< seconds between hits
  float _damage = 0;       ///< health per hit
  Engine::Ref<FPSController> _playerTarget;
  float _damageTimer = 0;
};

}  // namespace Rustwind

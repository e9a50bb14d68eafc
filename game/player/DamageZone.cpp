/*
 * Remembers the player between trigger enter and exit, and counts frame time towards the next hit.
 * Hits go through SetHealth, so the player's health events are raised.
 */
#include "game/player/DamageZone.h"

#include "engine/physics/Collider.h"
#include "game/player/FPSController.h"

namespace Rustwind {

using namespace Engine;

void DamageZone::Reflect(FieldList<DamageZone>& f) {
  f.Add("_periodDelay", &DamageZone::_periodDelay);
  f.Add("_damage", &DamageZone::_damage);
}

void DamageZone::OnTriggerEnter(Collider* other) {
  if (!other) return;
  if (FPSController* p = other->GetGameObject()->GetComponent<FPSController>()) _playerTarget = p;
}

void DamageZone::OnTriggerExit(Collider* other) {
  if (!other) return;
  if (other->GetGameObject()->GetComponent<FPSController>()) _playerTarget = nullptr;
}

void DamageZone::Update() {
  FPSController* p = _playerTarget.Get();
  if (!p) return;
  _damageTimer += Time::DeltaTime();
  if (_damageTimer > _periodDelay) {
    // Restarting from zero allows one hit per frame at most and drops the overshoot.
    _damageTimer = 0;
    p->SetHealth(p->Health() - _damage);
  }
}

}  // namespace Rustwind

#pragma once
// A figure by the road: idle until provoked, then it chases the player over
// the navigation mesh. Killed, it falls as a ragdoll.

#include "engine/core/Engine.h"
#include "game/player/IHealth.h"

namespace Rustwind {

class Enemy : public Engine::Component, public IHealth {
  RW_COMPONENT(Enemy)
 public:
  static constexpr float kKillThreshold = 0.1f;

  static void Reflect(Engine::FieldList<Enemy>& f) { f.Add("_health", &Enemy::_health); }

  bool IsKilled() const { return _isKilled; }
  float Health() const override { return _health; }
  void SetHealth(float value) override { WriteHealth(_health, value, kKillThreshold); }

 protected:
  bool _isKilled = false;
  float _health = 50.0f;
};

}  // namespace Rustwind

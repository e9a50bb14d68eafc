#pragma once
// Health of the player and of enemies, with its change events.

#include "engine/core/Event.h"

namespace Rustwind {

// resultHealth: the health after the change.
using OnKillEvent = Engine::Event<float /*resultHealth*/>;
// value: requested health minus old health, before clamping (negative for damage).
using OnDamageEvent = Engine::Event<float /*resultHealth*/, float /*value*/>;
using OnHealEvent = Engine::Event<float /*resultHealth*/, float /*value*/>;

class IHealth {
 public:
  virtual ~IHealth() = default;
  virtual float Health() const = 0;
  // Clamps to 0..100 and raises OnHeal, or OnDamage and (at or below the kill threshold) OnKill.
  virtual void SetHealth(float value) = 0;

  OnKillEvent OnKill;
  OnDamageEvent OnDamage;
  OnHealEvent OnHeal;
};

}  // namespace Rustwind

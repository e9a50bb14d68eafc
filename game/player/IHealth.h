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

 protected:
  // The setter both the player and the enemies use; only the kill threshold
  // differs. The events see the new health already stored; their value is
  // the requested change, before clamping.
  void WriteHealth(float& stored, float requested, float killThreshold) {
    const float old = stored;
    stored = requested < 0.0f ? 0.0f : (requested > 100.0f ? 100.0f : requested);
    if (requested > old) OnHeal.Invoke(stored, requested - old);
    if (requested < old) {
      OnDamage.Invoke(stored, requested - old);
      if (requested <= killThreshold) OnKill.Invoke(stored);
    }
  }
};

}  // namespace Rustwind

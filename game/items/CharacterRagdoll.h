#pragma once
// The physical body parts of a jointed figure: kinematic while it is
// animated, falling freely once turned on.

#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"

namespace Rustwind {

class CharacterRagdoll : public Engine::Component {
  RW_COMPONENT(CharacterRagdoll)
 public:
  static void Reflect(Engine::FieldList<CharacterRagdoll>& f) { f.Add("_rigidbodies", &CharacterRagdoll::_rigidbodies); }

  // A fallen figure whose parts have all been this still for kRestSeconds is
  // laid to rest: its parts stop simulating where they lie. Jointed limbs never
  // quite fall asleep on their own, and each awake figure costs a physics step
  // tens of microseconds for as long as it lies there.
  static constexpr float kRestSpeed = 0.25f;  ///< m/s (a lying figure twitches at about half this)
  static constexpr float kRestSpin = 1.2f;    ///< rad/s (its twitches reach about 0.85)
  static constexpr float kRestSeconds = 1.0f;

  // Every body part gets gravity and is simulated.
  void TurnOn();
  // Every body part loses gravity and follows its animated transform.
  void TurnOff();
  bool IsOn() const { return _on; }
  // Fallen and laid to rest (its parts no longer simulate).
  bool IsAtRest() const { return _atRest; }
  const std::vector<Engine::Ref<Engine::Rigidbody>>& Rigidbodies() const { return _rigidbodies; }

 protected:
  void FixedUpdate() override;

 private:
  std::vector<Engine::Ref<Engine::Rigidbody>> _rigidbodies;
  bool _on = false;
  bool _atRest = false;
  float _stillSeconds = 0;
};

}  // namespace Rustwind

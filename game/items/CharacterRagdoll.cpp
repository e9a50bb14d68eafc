#include "game/items/CharacterRagdoll.h"

namespace Rustwind {

// Simulated first, then gravity: a kinematic body loses the velocity it had
// from its animation whenever its settings change, and the parts must keep it.
void CharacterRagdoll::TurnOn() {
  _on = true;
  _atRest = false;
  _stillSeconds = 0;
  for (auto& ref : _rigidbodies)
    if (Engine::Rigidbody* body = ref.Get()) {
      body->SetIsKinematic(false);
      body->SetUseGravity(true);
    }
}

void CharacterRagdoll::TurnOff() {
  _on = false;
  _atRest = false;
  for (auto& ref : _rigidbodies)
    if (Engine::Rigidbody* body = ref.Get()) {
      body->SetUseGravity(false);
      body->SetIsKinematic(true);
    }
}

void CharacterRagdoll::FixedUpdate() {
  if (!_on || _atRest) return;
  bool still = true;
  for (auto& ref : _rigidbodies)
    if (const Engine::Rigidbody* body = ref.Get())
      if (glm::length(body->Velocity()) > kRestSpeed || glm::length(body->AngularVelocity()) > kRestSpin) {
        still = false;
        break;
      }
  _stillSeconds = still ? _stillSeconds + Engine::Time::FixedDeltaTime() : 0.0f;
  if (_stillSeconds < kRestSeconds) return;
  _atRest = true;
  for (auto& ref : _rigidbodies)
    if (Engine::Rigidbody* body = ref.Get()) body->SetIsKinematic(true);
}

}  // namespace Rustwind

#include "game/items/CharacterRagdoll.h"

namespace Rustwind {

// Simulated first, then gravity: a kinematic body loses the velocity it had
// from its animation whenever its settings change, and the parts must keep it.
void CharacterRagdoll::TurnOn() {
  for (auto& ref : _rigidbodies)
    if (Engine::Rigidbody* body = ref.Get()) {
      body->SetIsKinematic(false);
      body->SetUseGravity(true);
    }
}

void CharacterRagdoll::TurnOff() {
  for (auto& ref : _rigidbodies)
    if (Engine::Rigidbody* body = ref.Get()) {
      body->SetUseGravity(false);
      body->SetIsKinematic(true);
    }
}

}  // namespace Rustwind

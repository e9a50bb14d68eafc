#include "game/items/CharacterRagdoll.h"

namespace Rustwind {

void CharacterRagdoll::TurnOn() {
  for (auto& ref : _rigidbodies)
    if (Engine::Rigidbody* body = ref.Get()) {
      body->SetUseGravity(true);
      body->SetIsKinematic(false);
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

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

  // Every body part gets gravity and is simulated.
  void TurnOn();
  // Every body part loses gravity and follows its animated transform.
  void TurnOff();

 private:
  std::vector<Engine::Ref<Engine::Rigidbody>> _rigidbodies;
};

}  // namespace Rustwind

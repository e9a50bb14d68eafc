/*
 * On waking, both types keep an assigned point target or find one, look up their body and tag the
 * hierarchy.
 */
#include "game/interaction/HoldableObject.h"

namespace Rustwind {

void HoldableObject::Awake() {
  if (!_customTarget) _customTarget = FindPointTarget(this);
  _body = GetComponentInParent<Engine::Rigidbody>(true);
  InitializeTag();
}

void HintObject::Awake() {
  if (!_customTarget) _customTarget = FindPointTarget(this);
  _body = GetComponentInParent<Engine::Rigidbody>(true);
  InitializeTag();
}

}  // namespace Rustwind

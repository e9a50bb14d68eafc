/*
 * Copies an object under its own transform on waking, then puts the copy back at the spawner's
 * position once, after kFixDelay has passed.
 */
#include "game/world/ObjectSpawner.h"

namespace Rustwind {

using namespace Engine;

void ObjectSpawner::Awake() {
  if (!_object) return;
  _instance = Instantiate(_object.Get(), GetTransform());
  if (_instance) _instance->GetTransform()->SetPosition(GetTransform()->Position());
}

void ObjectSpawner::Update() {
  if (_fixed) return;
  _saveTimer += Time::DeltaTime();
  if (_saveTimer <= kFixDelay) return;
  if (GameObject* copy = _instance.Get()) copy->GetTransform()->SetPosition(GetTransform()->Position());
  // Set even if the copy is gone, so later updates return at once.
  _fixed = true;
}

}  // namespace Rustwind

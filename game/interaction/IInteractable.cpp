/*
 * Helpers shared by interactables: one tags a whole object tree for aiming, the other picks the
 * prompt's anchor, taking the first matching child.
 */
#include "game/interaction/IInteractable.h"

#include "game/core/DuneUtils.h"

namespace Rustwind {

void IInteractable::InitializeTag() {
  if (Engine::GameObject* go = SceneObject()) DuneUtils::AddTagRecursively(go, kInteractableTag);
}

Engine::Transform* FindPointTarget(Engine::Component* owner) {
  Engine::Transform* own = owner->GetTransform();
  for (Engine::Transform* child : own->Children())
    if (child->GetGameObject()->Name() == "target") return child;
  return own;
}

}  // namespace Rustwind

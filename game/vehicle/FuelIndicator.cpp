/*
 * Shows or hides a marker renderer according to the interactions the player is running. Evaluate
 * recomputes the answer from scratch each time the interaction manager reports a change. It is
 * also called directly after subscribing, since the event would not report a state that already
 * holds.
 */
#include "game/vehicle/FuelIndicator.h"

#include "game/interaction/InteractionManager.h"
#include "game/items/FuelContainer.h"

namespace Rustwind {

using namespace Engine;

void FuelIndicator::Awake() {
  if (!_renderer) _renderer = GetComponent<MeshRenderer>();
  Subscribe();
  Evaluate();
}

// A car created with the scene may wake before the interaction manager does.
void FuelIndicator::Start() {
  if (!_subscribed) {
    Subscribe();
    Evaluate();
  }
}

void FuelIndicator::Subscribe() {
  InteractionManager* manager = InteractionManager::Instance();
  // Leaves _subscribed false, which is what makes Start try again.
  if (!manager) return;
  manager->OnHandleStateChanged.Add(this, &FuelIndicator::Evaluate);
  _manager = manager;
  _subscribed = true;
}

void FuelIndicator::OnDestroy() {
  if (InteractionManager* manager = _manager.Get())
    manager->OnHandleStateChanged.Remove(this, &FuelIndicator::Evaluate);
  _subscribed = false;
}

void FuelIndicator::Evaluate() {
  MeshRenderer* renderer = _renderer.Get();
  if (!renderer) return;
  bool show = false;
  // Without a manager, show stays false and the marker is hidden.
  if (InteractionManager* manager = _manager.Get(); manager && manager->IsHandling())
    for (const InteractableStack& active : manager->ActiveInteractables())
      if (dynamic_cast<FuelContainer*>(active.Interactable.Get())) {
        show = true;
        break;
      }
  renderer->SetEnabled(show);
}

}  // namespace Rustwind

#include "game/tutorial/TutorialTrigger.h"

#include "engine/physics/Collider.h"
#include "game/player/FPSController.h"

void TutorialTrigger::OnTriggerExit(Engine::Collider* other) {
  if (other && other->GetGameObject()->GetComponent<Rustwind::FPSController>()) OnPlayerExit.Invoke();
}

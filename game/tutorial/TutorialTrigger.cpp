#include "game/tutorial/TutorialTrigger.h"

#include "engine/physics/Collider.h"
#include "game/player/FPSController.h"

namespace {
// Whether the collider has left the physics world (disabled or destroyed):
// its exits then say nothing about where the player walked.
bool Removed(const Engine::Collider* c) { return c->StateInternal() == nullptr; }
}  // namespace

void TutorialTrigger::OnTriggerExit(Engine::Collider* other) {
  if (!other || Removed(other) || !other->GetGameObject()->GetComponent<Rustwind::FPSController>()) return;
  // The area itself going away (the scene closing) is no walk out either.
  if (auto* own = GetGameObject()->GetComponent<Engine::Collider>(); own && Removed(own)) return;
  OnPlayerExit.Invoke();
}

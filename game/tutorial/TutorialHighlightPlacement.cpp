#include "game/tutorial/TutorialHighlightPlacement.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "game/tutorial/OutlineTutorial.h"
#include "game/vehicle/CarPartBase.h"

using namespace Engine;

namespace {

// The part a collider belongs to: on its own object, else on its body's.
Rustwind::CarPartBase* PartOf(Collider* c) {
  if (!c) return nullptr;
  if (auto* part = c->GetGameObject()->GetComponent<Rustwind::CarPartBase>()) return part;
  Rigidbody* body = c->AttachedRigidbody();
  return body ? body->GetGameObject()->GetComponent<Rustwind::CarPartBase>() : nullptr;
}

}  // namespace

void TutorialHighlightPlacement::Start() { outlineTutorial = GetGameObject()->GetComponent<OutlineTutorial>(); }

void TutorialHighlightPlacement::OnTriggerStay(Collider* other) { Show(other, false); }

void TutorialHighlightPlacement::OnTriggerExit(Collider* other) { Show(other, true); }

void TutorialHighlightPlacement::Show(Collider* other, bool onlyWhenPlaced) {
  OutlineTutorial* step = outlineTutorial.Get();
  if (!step || !step->IsCurrentStep) return;
  Rustwind::CarPartBase* part = PartOf(other);
  if (!part || (onlyWhenPlaced && !part->IsPlaced())) return;
  const bool glow = !part->IsPlaced();
  if (auto* outline = GetGameObject()->GetComponent<Outline>()) outline->SetEnabled(glow);
  else if (auto* renderer = GetGameObject()->GetComponent<MeshRenderer>()) renderer->SetEnabled(glow);
}

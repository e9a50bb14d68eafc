#include "game/tutorial/OutlineTutorial.h"

#include "engine/render/MeshRenderer.h"
#include "game/tutorial/TutorialBase.h"

using namespace Engine;
using Rustwind::Tutorial::TutorialBase;
using Rustwind::Tutorial::TutorialStep;

void OutlineTutorial::Awake() { _tutorial = FindObjectOfType<TutorialBase>(); }

void OutlineTutorial::OnEnable() {
  TutorialBase* tutorial = _tutorial.Get();
  if (!tutorial) return;
  tutorial->OnStepChanged.Add(this, &OutlineTutorial::HandleStepChanged);
  tutorial->OnTutorialCompleted.Add(this, &OutlineTutorial::HandleTutorialCompleted);
  HandleStepChanged(tutorial->CurrentStep());
}

void OutlineTutorial::OnDisable() {
  TutorialBase* tutorial = _tutorial.Get();
  if (!tutorial) return;
  tutorial->OnStepChanged.Remove(this, &OutlineTutorial::HandleStepChanged);
  tutorial->OnTutorialCompleted.Remove(this, &OutlineTutorial::HandleTutorialCompleted);
}

// The object's own renderer, or the renderers of a hint model built from
// children; a real object's children are left as they are.
void OutlineTutorial::ShowRenderers(bool shown) {
  if (auto* own = GetGameObject()->GetComponent<MeshRenderer>()) {
    own->SetEnabled(shown);
    return;
  }
  if (RealObject) return;
  for (MeshRenderer* r : GetGameObject()->GetComponentsInChildren<MeshRenderer>(true)) r->SetEnabled(shown);
}

void OutlineTutorial::DropOutline() {
  Outline* outline = _outline.Get();
  _outline = nullptr;
  if (!outline) return;
  outline->SetEnabled(false);
  Destroy(outline);
}

void OutlineTutorial::HandleStepChanged(TutorialStep step) {
  IsCurrentStep = step == MyStep;
  if (IsCurrentStep) {
    ShowRenderers(true);
    if (!_outline) _outline = GetGameObject()->GetComponent<Outline>();
    if (!_outline && shouldAddOutline) _outline = GetGameObject()->AddComponent<Outline>();
    if (Outline* outline = _outline.Get()) outline->SetEnabled(true);
    return;
  }
  if (!RealObject) {
    ShowRenderers(false);  // the hint model disappears
    return;
  }
  DropOutline();
}

void OutlineTutorial::HandleTutorialCompleted() {
  DropOutline();
  // A hint model exists only for the tutorial: it goes with it, outlined or not.
  if (!RealObject) ShowRenderers(false);
}

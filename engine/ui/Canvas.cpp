/*
 * Ties canvases to the UiSystem's list while they are enabled, turns a screen size into a scale
 * and combines the groups above an object. ScaleFactor passes the screen size to the CanvasScaler
 * on the same object, so the two meet only there. Nothing is cached: scale and group state are
 * worked out from the hierarchy and fields at each call.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/ui/UiSystem.h"

namespace Engine::UI {

bool Canvas::IsRootCanvas() const {
  for (Transform* p = GetTransform()->Parent(); p; p = p->Parent())
    if (p->GetGameObject()->GetComponent<Canvas>()) return false;
  return true;
}

float Canvas::ScaleFactor(Vec2 screenSize) const {
  const CanvasScaler* scaler = GetGameObject()->GetComponent<CanvasScaler>();
  return scaler && scaler->Enabled() ? scaler->ComputeScale(screenSize) : 1.0f;
}

void Canvas::Awake() { Runtime::Get().Service<UiSystem>(); }
void Canvas::OnEnable() { Runtime::Get().Service<UiSystem>().AddCanvas(this); }
void Canvas::OnDisable() {
  if (UiSystem* ui = Runtime::Get().FindService<UiSystem>()) ui->RemoveCanvas(this);
}

float CanvasScaler::ComputeScale(Vec2 screen) const {
  float s = 1.0f;
  if (uiScaleMode == ScaleMode::ConstantPixelSize) {
    s = scaleFactor;
  } else if (referenceResolution.x > 0 && referenceResolution.y > 0 && screen.x > 0 && screen.y > 0) {
    const float sx = screen.x / referenceResolution.x, sy = screen.y / referenceResolution.y;
    switch (screenMatchMode) {
      case ScreenMatchMode::MatchWidthOrHeight: {
        const float m = Math::Clamp01(matchWidthOrHeight);
        // Blending logarithms makes doubling and halving cancel: sx = 2, sy = 0.5 and m = 0.5 give
        // log2 values 1 and -1, mean 0, so scale 1; a linear blend would give 1.25.
        s = std::exp2(Math::Lerp(std::log2(sx), std::log2(sy), m));
        break;
      }
      case ScreenMatchMode::Expand: s = std::min(sx, sy); break;
      case ScreenMatchMode::Shrink: s = std::max(sx, sy); break;
    }
  }
  // Covers ConstantPixelSize too, where scaleFactor may be zero, negative or NaN.
  return std::isfinite(s) && s > 1e-4f ? s : 1.0f;
}

GroupState ResolveGroups(const GameObject* object) {
  GroupState g;
  for (const GameObject* o = object; o; o = o->ParentObject()) {
    bool stop = false;
    for (const auto& c : o->Components()) {
      if (&c->GetType() != &CanvasGroup::StaticType()) continue;  // final type: no cast needed
      const auto* group = static_cast<const CanvasGroup*>(c.get());
      if (!group->Enabled()) continue;
      g.alpha *= Math::Clamp01(group->alpha);
      g.interactable = g.interactable && group->interactable;
      g.blocksRaycasts = g.blocksRaycasts && group->blocksRaycasts;
      stop = stop || group->ignoreParentGroups;
    }
    // Checked after the whole object, so its other groups and the ignoring group itself still
    // count: alpha 0.5 under a parent of 0.5 then stays 0.5, not 0.25.
    if (stop) break;
  }
  return g;
}

}  // namespace Engine::UI

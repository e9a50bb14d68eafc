/*
 * Computes where a UI rectangle lies by walking up its parents. Resolve stops at a root canvas, or
 * at an object whose parent has no RectTransform, and then applies ResolveInParent on the way back
 * down. The result is a pair: a rectangle relative to its own pivot, and a transform from those
 * units to screen pixels. Nothing is cached, so each query repeats the walk and sees current field
 * values.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

namespace Engine::UI {

RectTransform* RectTransform::ParentRect() const {
  Transform* t = GetTransform();
  Transform* p = t ? t->Parent() : nullptr;
  return p ? p->GetGameObject()->GetComponent<RectTransform>() : nullptr;
}

// The outputs are written only when this returns true; Resolve relies on that to go on with the
// parent.
bool RectTransform::ResolveAsRoot(Vec2 screenSize, UiXform& toScreen, UiRect& local) const {
  const Canvas* canvas = GetGameObject()->GetComponent<Canvas>();
  if (!canvas || !canvas->IsRootCanvas()) return false;
  if (canvas->renderMode == Canvas::RenderMode::WorldSpace) {
    // A world panel: its pivot where the object's position projects, scaled
    // by the pixels a metre covers there. Off screen or behind: no size.
    Vec2 screen(0);
    float pixelsPerMetre = 0;
    const UiSystem* ui = Runtime::Exists() ? Runtime::Get().FindService<UiSystem>() : nullptr;
    // A failed projection leaves a zero scale, which makes the transform non-invertible, so hit
    // tests fail too.
    if (!ui || !ui->ProjectWorld(GetTransform()->Position(), screen, pixelsPerMetre)) pixelsPerMetre = 0;
    const Vec3 s = GetTransform()->LossyScale();
    toScreen = UiXform{screen, pixelsPerMetre * Vec2(s.x, s.y)};
    local = UiRect{-sizeDelta * pivot, sizeDelta};
    return true;
  }
  // A root canvas covers the screen, in canvas units.
  const float scale = canvas->ScaleFactor(screenSize);
  // The canvas's own anchors and sizeDelta play no part. A 1920x1080 screen at scale 1.5 gives
  // 1280x720 units; a centred pivot lands at pixel (960, 540).
  const Vec2 size = screenSize / scale;
  toScreen = UiXform{size * pivot * scale, Vec2(scale)};
  local = UiRect{-size * pivot, size};
  return true;
}

void RectTransform::ResolveInParent(const UiXform& parentXf, const UiRect& parentRect, UiXform& toScreen,
                                    UiRect& local) const {
  // Parent coordinates count from the parent's pivot, hence parentRect.min. For a parent 200 wide
  // with a centred pivot, anchors 0 to 1 and sizeDelta -20 give a width of 180.
  const Vec2 aMin = parentRect.min + parentRect.size * anchorMin;
  const Vec2 aMax = parentRect.min + parentRect.size * anchorMax;
  const Vec2 size = (aMax - aMin) + sizeDelta;
  const Vec2 pivotInParent = aMin + (aMax - aMin) * pivot + anchoredPosition;
  const Vec3 s = GetTransform()->LocalScale();
  // Local scale goes into the transform, not the size, so it grows the rectangle around its pivot
  // and carries on to the children.
  toScreen = UiXform{parentXf.Apply(pivotInParent), parentXf.scale * Vec2(s.x, s.y)};
  local = UiRect{-size * pivot, size};
}

void RectTransform::Resolve(UiXform& toScreen, UiRect& local) const {
  const Vec2 screen = UiSystem::CurrentScreenSize();
  if (ResolveAsRoot(screen, toScreen, local)) return;
  UiXform parentXf;
  // Outside any canvas: the screen in pixels.
  UiRect parentRect{Vec2(0), screen};
  if (const RectTransform* parent = ParentRect()) parent->Resolve(parentXf, parentRect);
  ResolveInParent(parentXf, parentRect, toScreen, local);
}

UiRect RectTransform::Rect() const {
  UiXform xf;
  UiRect r;
  Resolve(xf, r);
  return r;
}

UiXform RectTransform::LocalToScreen() const {
  UiXform xf;
  UiRect r;
  Resolve(xf, r);
  return xf;
}

UiRect RectTransform::ScreenRect() const {
  UiXform xf;
  UiRect r;
  Resolve(xf, r);
  const Vec2 a = xf.Apply(r.min), b = xf.Apply(r.Max());
  // A negative scale swaps the corners; sorting them keeps the size positive.
  const Vec2 lo = glm::min(a, b), hi = glm::max(a, b);
  return UiRect{lo, hi - lo};
}

bool RectTransform::ScreenPointToLocalPoint(Vec2 screen, Vec2& local) const {
  const UiXform xf = LocalToScreen();
  if (std::abs(xf.scale.x) < 1e-12f || std::abs(xf.scale.y) < 1e-12f) return false;
  local = (screen - xf.origin) / xf.scale;
  return true;
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
  Vec2 local;
  return ScreenPointToLocalPoint(screen, local) && Rect().Contains(local);
}

void RectTransform::SetScreenPosition(Vec2 screen) {
  const Canvas* canvas = GetGameObject()->GetComponent<Canvas>();
  if (canvas && canvas->IsRootCanvas()) return;  // a root canvas always covers the screen
  const RectTransform* parent = ParentRect();
  const UiXform parentXf = parent ? parent->LocalToScreen() : UiXform{};
  if (std::abs(parentXf.scale.x) < 1e-12f || std::abs(parentXf.scale.y) < 1e-12f) return;
  // The pixel offset is divided by the parent's scale because anchoredPosition is in parent units:
  // 30 pixels at scale 1.5 move it by 20.
  anchoredPosition += (screen - LocalToScreen().origin) / parentXf.scale;
}

void RectTransform::Stretch() {
  anchorMin = Vec2(0);
  anchorMax = Vec2(1);
  sizeDelta = Vec2(0);
  anchoredPosition = Vec2(0);
}

}  // namespace Engine::UI

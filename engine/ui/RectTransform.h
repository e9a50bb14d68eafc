#pragma once
// A rectangle laid out inside its parent's rectangle, beside the object's
// Transform (whose hierarchy it follows and whose local scale it applies
// around the pivot). Canvas units are the reference pixels of the canvas;
// screen positions are pixels with the origin at the bottom-left, y up, the
// same as pointer positions.
//
//   anchor box = parent rect spanned by anchorMin..anchorMax
//   size       = anchor box size + sizeDelta
//   pivot      = anchor box point at `pivot` + anchoredPosition
//
// Rotation is not applied to UI rectangles.

#include <cmath>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Engine::UI {

struct UiRect {
  Vec2 min{0};
  Vec2 size{0};
  Vec2 Max() const { return min + size; }
  Vec2 Center() const { return min + size * 0.5f; }
  // Minimum edges inclusive, maximum edges exclusive.
  bool Contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < min.x + size.x && p.y < min.y + size.y; }
  bool operator==(const UiRect&) const = default;
};

// Maps local units to screen pixels: screen = origin + scale * local.
struct UiXform {
  Vec2 origin{0};
  Vec2 scale{1};
  Vec2 Apply(Vec2 local) const { return origin + scale * local; }
  bool Invertible() const { return std::abs(scale.x) >= 1e-12f && std::abs(scale.y) >= 1e-12f; }
  Vec2 Inverse(Vec2 screen) const { return (screen - origin) / scale; }
  // A local rectangle on the screen.
  UiRect ApplyRect(const UiRect& r) const {
    const Vec2 a = Apply(r.min), b = Apply(r.Max());
    const Vec2 lo = glm::min(a, b), hi = glm::max(a, b);
    return UiRect{lo, hi - lo};
  }
};

class RectTransform final : public Component {
  RW_COMPONENT(RectTransform)
 public:
  Vec2 anchorMin{0.5f};
  Vec2 anchorMax{0.5f};
  Vec2 pivot{0.5f};
  Vec2 anchoredPosition{0};
  Vec2 sizeDelta{100, 100};

  static void Reflect(FieldList<RectTransform>& f) {
    f.Add("anchorMin", &RectTransform::anchorMin);
    f.Add("anchorMax", &RectTransform::anchorMax);
    f.Add("pivot", &RectTransform::pivot);
    f.Add("anchoredPosition", &RectTransform::anchoredPosition);
    f.Add("sizeDelta", &RectTransform::sizeDelta);
  }

  // The rectangle in its own space, relative to the pivot (canvas units).
  UiRect Rect() const;
  // The rectangle on the screen, in pixels.
  UiRect ScreenRect() const;
  // Local units to screen pixels, through every parent and canvas scale.
  UiXform LocalToScreen() const;
  Vec2 LocalToScreenPoint(Vec2 local) const { return LocalToScreen().Apply(local); }
  // False when the rectangle is scaled to nothing and no point maps back.
  bool ScreenPointToLocalPoint(Vec2 screen, Vec2& local) const;
  bool ContainsScreenPoint(Vec2 screen) const;
  // Moves the pivot to a screen position by changing anchoredPosition.
  void SetScreenPosition(Vec2 screen);

  // Fill the parent: anchors 0..1, no size delta, no offset.
  void Stretch();
  void SetAnchors(Vec2 min, Vec2 max) {
    anchorMin = min;
    anchorMax = max;
  }

  // The RectTransform of the parent object, if it has one.
  RectTransform* ParentRect() const;

  // The steps of the layout, for walks that resolve a whole tree top-down:
  // a root canvas (false when this is none), and a rectangle in its parent.
  bool ResolveAsRoot(Vec2 screenSize, UiXform& toScreen, UiRect& local) const;
  void ResolveInParent(const UiXform& parentXf, const UiRect& parentRect, UiXform& toScreen, UiRect& local) const;

 private:
  void Resolve(UiXform& toScreen, UiRect& local) const;
};

}  // namespace Engine::UI

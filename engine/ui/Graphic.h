#pragma once
// Base of everything the UI draws: a colour, whether pointers hit it, and the
// geometry it adds to the frame's draw list.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiDrawList.h"

namespace Engine::UI {

// What a graphic needs to add its geometry.
struct UiDrawContext {
  UiDrawList& list;
  Vec2 screenSize{0};
  UiXform xf;    // the graphic's rectangle: local units to screen pixels
  UiRect local;  // and the rectangle in local units
  UiRect ScreenRect() const { return xf.ApplyRect(local); }
  float alpha = 1.0f;  // canvas groups above the graphic
  Vec4 clip{0, 0, 1e9f, 1e9f};
  // Screen pixels (bottom-left, y up) to draw-list pixels (top-left, y down).
  Vec2 ToDraw(Vec2 screen) const { return Vec2(screen.x, screenSize.y - screen.y); }
};

class Graphic : public Component {
 public:
  Color color{1.0f};
  bool raycastTarget = true;

  template <class T>
  static void Reflect(FieldList<T>& f) {
    f.Add("color", &Graphic::color);
    f.Add("raycastTarget", &Graphic::raycastTarget);
  }

  RectTransform* GetRectTransform() const { return GetGameObject()->GetComponent<RectTransform>(); }
  // Multiplies the colour; buttons and sliders set it for their states.
  void SetTint(const Color& tint) { tint_ = tint; }
  const Color& Tint() const { return tint_; }
  Color DrawColor(float groupAlpha) const {
    Color c = color * tint_;
    c.a *= groupAlpha;
    return c;
  }

  // Whether a screen point lands on the graphic, given its resolved rectangle.
  virtual bool HitTest(Vec2 screen, const UiXform& xf, const UiRect& local) const {
    return xf.Invertible() && local.Contains(xf.Inverse(screen));
  }
  bool HitTest(Vec2 screen) const;
  virtual void Populate(UiDrawContext& ctx) = 0;

 private:
  Color tint_{1.0f};
};

}  // namespace Engine::UI

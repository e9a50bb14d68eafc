#pragma once
// Screen canvases, their scaling from a reference resolution, and groups that
// fade or block a whole subtree.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Engine::UI {

// A screen-space overlay drawn over the 3D view, or a world-space panel that
// faces the camera at its object's position (its size in sizeDelta, one
// canvas unit per metre times the object's scale). World panels draw before
// the overlays; within each kind canvases draw in ascending sortingOrder
// (equal orders by creation). A canvas below another canvas is part of it.
class Canvas final : public Component {
  RW_COMPONENT(Canvas)
 public:
  enum class RenderMode { ScreenSpaceOverlay = 0, WorldSpace = 1 };

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;

  static void Reflect(FieldList<Canvas>& f) {
    f.Add("renderMode", &Canvas::renderMode);
    f.Add("sortingOrder", &Canvas::sortingOrder);
  }

  // No canvas above it in the hierarchy.
  bool IsRootCanvas() const;
  // Screen pixels per canvas unit (from the CanvasScaler on this object; 1 without one).
  float ScaleFactor(Vec2 screenSize) const;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
};

class CanvasScaler final : public Component {
  RW_COMPONENT(CanvasScaler)
 public:
  enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
  enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  float scaleFactor = 1.0f;  // ConstantPixelSize
  Vec2 referenceResolution{1920, 1080};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0.0f;  // 0 width, 1 height, blended in log space

  static void Reflect(FieldList<CanvasScaler>& f) {
    f.Add("uiScaleMode", &CanvasScaler::uiScaleMode);
    f.Add("scaleFactor", &CanvasScaler::scaleFactor);
    f.Add("referenceResolution", &CanvasScaler::referenceResolution);
    f.Add("screenMatchMode", &CanvasScaler::screenMatchMode);
    f.Add("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
  }

  // Always positive; a degenerate reference or screen falls back to 1.
  float ComputeScale(Vec2 screenSize) const;
};

// Multiplies the opacity of everything below it; can make the subtree
// non-interactable or transparent to pointers.
class CanvasGroup final : public Component {
  RW_COMPONENT(CanvasGroup)
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  static void Reflect(FieldList<CanvasGroup>& f) {
    f.Add("alpha", &CanvasGroup::alpha);
    f.Add("interactable", &CanvasGroup::interactable);
    f.Add("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    f.Add("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
  }
  float Alpha() const { return alpha; }
  void SetAlpha(float a) { alpha = Math::Clamp01(a); }
};

// The combined effect of the enabled groups from an object up to its root.
struct GroupState {
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
};
GroupState ResolveGroups(const Engine::GameObject* object);

}  // namespace Engine::UI

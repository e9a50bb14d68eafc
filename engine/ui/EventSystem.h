#pragma once
// Routes pointers to UI objects. The mouse and every finger are separate
// pointers, so several controls can be held at once. A press goes to the
// topmost raycast target under the pointer (its nearest handler upwards in
// the hierarchy); the release goes to whatever took the press; a click is a
// press and a release on the same object. Movement of a pressed pointer is a
// drag for the object it was pressed on.

#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiSystem.h"

namespace Engine::UI {

class EventSystem final : public Component {
  RW_COMPONENT(EventSystem)
 public:
  static EventSystem* Current();

  // One frame of pointer samples (the UiSystem calls it before Update).
  void Process(const std::vector<PointerSample>& samples);

  // The topmost raycast target under a screen point, or null.
  GameObject* Raycast(Vec2 screen) const;
  // Every raycast target under the point, topmost first.
  std::vector<GameObject*> RaycastAll(Vec2 screen) const;
  // Whether the pointer is over a raycast target (mouse: -1).
  bool IsPointerOverGameObject(int pointerId = kMousePointerId) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Pointer {
    Vec2 position{0};
    Vec2 pressPosition{0};
    bool down = false;
    Ref<Component> press, click, drag, hover;
    Ref<GameObject> hitRef;
  };
  void Release(int id, Pointer& p, const PointerEventData& e, bool canceled);
  void ReleaseAll();
  // The topmost hit within Process, from graphics collected once until a
  // handler runs (handlers may change the UI).
  GameObject* RaycastInFrame(Vec2 screen);
  template <class I>
  I* Target(const Ref<Component>& r);
  std::vector<UiDrawItem> items_;
  bool itemsValid_ = false;
  std::unordered_map<int, Pointer> pointers_;
  bool processing_ = false;
  bool releaseAfterProcessing_ = false;
};

}  // namespace Engine::UI

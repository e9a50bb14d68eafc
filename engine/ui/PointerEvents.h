#pragma once
// Raw pointer events of the UI. Components implement the interfaces they
// care about; the event system finds the handler on the object under the
// pointer or on its nearest ancestor that has one.

#include "engine/core/Math.h"

namespace Engine {
class GameObject;
}

namespace Engine::UI {

// The mouse is pointer -1; each touching finger is its finger id.
constexpr int kMousePointerId = -1;

struct PointerEventData {
  int pointerId = kMousePointerId;
  Vec2 position{0};                   // screen pixels, bottom-left origin
  Vec2 delta{0};                      // movement since the last event of this pointer
  Vec2 pressPosition{0};              // where the pointer went down
  GameObject* pressTarget = nullptr;  // object whose down handler took the press (valid during the call)
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& e) = 0;
};
// Sent to the object that took the press, wherever the pointer is released.
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& e) = 0;
};
// Pressed and released on the same object.
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& e) = 0;
};
// Movement of a pressed pointer, sent to the object it was pressed on.
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(const PointerEventData& e) = 0;
};
class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(const PointerEventData& e) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(const PointerEventData& e) = 0;
};

}  // namespace Engine::UI

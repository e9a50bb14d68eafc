/*
 * Sets up a small UI scene and drives it one frame at a time. A UiWorld is built before any
 * object, and its Make helpers then fill the scene. Frame stores the samples and ticks the
 * runtime, which fetches them through the pointer source and turns them into UI events. A
 * PointerLog on an object shows which of those arrived, and in what order.
 */
#pragma once
// A runtime with a screen of known size, a canvas and scripted pointers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace UiTest {

using namespace Engine;
using namespace Engine::UI;

struct UiWorld {
  // Must stay the first member, because ui is initialised from it.
  Runtime runtime;
  UiSystem& ui = runtime.Service<UiSystem>();
  std::vector<PointerSample> pointers;

  explicit UiWorld(Vec2 screen = Vec2(1920, 1080)) {
    ui.SetScreenSize(screen);
    // The callback keeps this, so a world must stay where it was built. It returns a copy, and the
    // stored samples last until the next Frame.
    ui.SetPointerSource([this] { return pointers; });
  }

  // scalerOut, if given, receives the same object that is returned; a test that wants a
  // CanvasScaler adds it itself.
  GameObject* MakeCanvas(int order = 0, GameObject** scalerOut = nullptr) {
    auto* go = GameObject::Create("Canvas");
    go->AddComponent<RectTransform>();
    go->AddComponent<Canvas>()->sortingOrder = order;
    if (scalerOut) *scalerOut = go;
    return go;
  }
  // A rectangle by its lower-left corner and size in the parent (anchors and pivot at the lower left).
  RectTransform* MakeRect(const std::string& name, GameObject* parent, Vec2 pos, Vec2 size) {
    auto* go = GameObject::Create(name);
    go->GetTransform()->SetParent(parent->GetTransform(), false);
    auto* rt = go->AddComponent<RectTransform>();
    // With both anchors on one point, sizeDelta is the size itself. Once a test spreads the
    // anchors it is added to the parent's size: -20 in a parent 800 wide gives 780.
    rt->anchorMin = rt->anchorMax = rt->pivot = Vec2(0);
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
  }
  Image* MakeImage(const std::string& name, GameObject* parent, Vec2 pos, Vec2 size) {
    return MakeRect(name, parent, pos, size)->GetGameObject()->AddComponent<Image>();
  }
  EventSystem* MakeEventSystem() { return GameObject::Create("EventSystem")->AddComponent<EventSystem>(); }

  // One frame with these pointer samples.
  void Frame(std::vector<PointerSample> samples) {
    // Set before the tick that reads them. A held pointer left out of the next frame counts as let
    // go, so a hold must be repeated in each frame.
    pointers = std::move(samples);
    runtime.Tick(0.02f);
  }
  // The flags are pressed, released and cancelled, in that order.
  static PointerSample Down(Vec2 p, int id = kMousePointerId) { return {id, p, true, false, false}; }
  static PointerSample Up(Vec2 p, int id = kMousePointerId) { return {id, p, false, true, false}; }
  static PointerSample Hold(Vec2 p, int id = kMousePointerId) { return {id, p, false, false, false}; }
};

// Records the raw pointer events it receives.
class PointerLog : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerClickHandler,
                   public IDragHandler {
  RW_COMPONENT(PointerLog)
 public:
  std::vector<std::string> events;
  void OnPointerDown(const PointerEventData& e) override { events.push_back("down" + Id(e)); }
  void OnPointerUp(const PointerEventData& e) override { events.push_back("up" + Id(e)); }
  void OnPointerClick(const PointerEventData& e) override { events.push_back("click" + Id(e)); }
  void OnDrag(const PointerEventData& e) override { events.push_back("drag" + Id(e)); }

 private:
  // A negative id adds no suffix: finger 0 logs "down0", a negative id just "down".
  static std::string Id(const PointerEventData& e) { return e.pointerId < 0 ? "" : std::to_string(e.pointerId); }
};

}  // namespace UiTest

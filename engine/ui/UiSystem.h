#pragma once
// The UI runtime service: keeps the canvases, routes pointers to the event
// system before the components' Update, and builds the frame's draw list.
//
// The renderer does not know the UI: the application hands it a provider that
// calls BuildDrawList(width, height) each frame.

#include <functional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiDrawList.h"

namespace Engine {
class GameObject;
}

namespace Engine::UI {

class Canvas;
class EventSystem;
class Graphic;

// One pointer's state for a frame: the mouse (id -1) or a finger.
struct PointerSample {
  int pointerId = -1;
  Vec2 position{0};       // pixels, bottom-left origin
  bool pressed = false;   // went down this frame
  bool released = false;  // went up this frame
  bool canceled = false;  // lost without a real release (no click)
};

// A graphic in draw order with what applies to it.
struct UiDrawItem {
  Graphic* graphic = nullptr;
  UiXform xf;    // its rectangle, resolved: local units to screen pixels
  UiRect local;  // in local units
  float alpha = 1.0f;
  bool blocksRaycasts = true;
  Vec4 clip{-1e9f, -1e9f, 2e9f, 2e9f};  // screen pixels x, y, w, h (bottom-left origin)
};

class UiSystem : public RuntimeSystem {
 public:
  // After input sampling, before the components that read UI events.
  static constexpr int kSystemOrder = -900;

  UiSystem();
  ~UiSystem() override;

  // The screen size layout uses. Until set, it comes from the input service's
  // screen (when linked), else the last drawn size, else 1920 x 1080.
  Vec2 ScreenSize() const;
  void SetScreenSize(Vec2 size) { screenOverride_ = size; }
  void ClearScreenSize() { screenOverride_ = Vec2(0); }
  // The running UiSystem's screen size, or the default without a runtime.
  static Vec2 CurrentScreenSize();

  // World positions to screen pixels (bottom-left origin) and the pixels one
  // metre covers at that depth; false behind the camera. The renderer's main
  // camera provides it; without one, world panels are not drawn.
  using WorldProjector = std::function<bool(const Vec3& world, Vec2& screen, float& pixelsPerMetre)>;
  void SetWorldProjector(WorldProjector projector) { projector_ = std::move(projector); }
  bool ProjectWorld(const Vec3& world, Vec2& screen, float& pixelsPerMetre) const {
    return projector_ && projector_(world, screen, pixelsPerMetre);
  }

  // For the renderer's overlay hook: builds the running UiSystem's list at
  // the given size each frame (null without a runtime).
  static std::function<const UiDrawList*(int width, int height)> OverlayProvider();

  // Pointer samples of the frame; the default reads the engine input.
  using PointerSource = std::function<std::vector<PointerSample>()>;
  void SetPointerSource(PointerSource source) { pointerSource_ = std::move(source); }

  // The frame's UI in pixels (top-left origin) for a screen of this size.
  const UiDrawList& BuildDrawList(int width, int height);
  const UiDrawList& DrawList() const { return list_; }

  // Every drawn graphic, back to front.
  std::vector<UiDrawItem> CollectGraphics() const;
  // Root canvases in draw order.
  std::vector<Canvas*> Canvases() const;

  void AddCanvas(Canvas* canvas);
  void RemoveCanvas(Canvas* canvas);
  void AddEventSystem(EventSystem* es);
  void RemoveEventSystem(EventSystem* es);
  EventSystem* CurrentEventSystem() const { return eventSystems_.empty() ? nullptr : eventSystems_.front(); }

  void PreUpdate() override;

 private:
  void Walk(GameObject* object, UiDrawItem state, const UiXform& parentXf, const UiRect& parentRect, Vec2 screen,
            std::vector<UiDrawItem>& out) const;

  std::vector<Canvas*> canvases_;
  std::vector<EventSystem*> eventSystems_;
  PointerSource pointerSource_;
  WorldProjector projector_;
  Vec2 screenOverride_{0};
  Vec2 lastDrawSize_{0};
  Vec2 building_{0};
  UiDrawList list_;
};

// The default pointer source: mouse and touches from the engine input (empty
// when the input service is not linked).
std::vector<PointerSample> ReadEnginePointers();
// The engine input's screen size, or zero when not linked.
Vec2 EngineScreenSize();

}  // namespace Engine::UI

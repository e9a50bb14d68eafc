// The UI's view of the engine input: mouse and touches as pointer samples.
#include "engine/ui/UiSystem.h"

#include "engine/input/Input.h"

namespace Engine::UI {

std::vector<PointerSample> ReadEnginePointers() {
  std::vector<PointerSample> out;
  // With mouse-as-touch on, the mouse already arrives as finger 0.
  if (!Input::SimulatingTouchesWithMouse()) {
    PointerSample m;
    m.pointerId = -1;
    // A locked cursor aims the game, not the UI: it points nowhere.
    m.position = Input::GetCursorLock() == CursorLockMode::Locked ? Vec2(-1e6f) : Input::MousePosition();
    m.pressed = Input::GetMouseButtonDown(0);
    m.released = Input::GetMouseButtonUp(0);
    out.push_back(m);
  }
  for (int i = 0; i < Input::TouchCount(); ++i) {
    const Touch t = Input::GetTouch(i);
    PointerSample s;
    s.pointerId = t.fingerId;
    s.position = t.position;
    s.pressed = t.phase == TouchPhase::Began;
    s.released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    s.canceled = t.phase == TouchPhase::Canceled;
    out.push_back(s);
  }
  return out;
}

Vec2 EngineScreenSize() { return Vec2(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())); }

}  // namespace Engine::UI

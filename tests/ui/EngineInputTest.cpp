// The event system fed by the engine's input service (mouse and touches).
#include "engine/input/InputSystem.h"
#include "tests/ui/UiFixture.h"

namespace UiTest {
namespace {

struct InputWorld : UiWorld {
  InputSystem& input = runtime.Service<InputSystem>();
  Button* button = nullptr;
  int clicks = 0;
  InputWorld() {
    ui.ClearScreenSize();
    ui.SetPointerSource(ReadEnginePointers);
    input.SetScreenSize(800, 600);
    MakeEventSystem();
    GameObject* canvas = MakeCanvas();
    button = MakeImage("button", canvas, Vec2(100, 100), Vec2(100, 50))->GetGameObject()->AddComponent<Button>();
    button->onClick.Add([this] { ++clicks; });
  }
  void Tick() { runtime.Tick(0.02f); }
};

TEST(UiEngineInput, MouseAndTouchesClickButtons) {
  InputWorld w;
  EXPECT_EQ(w.ui.ScreenSize(), Vec2(800, 600));
  const Vec2 on(150, 120);
  w.input.InjectMouseMove(on);
  w.input.InjectMouseButton(0, true);
  w.Tick();
  w.input.InjectMouseButton(0, false);
  w.Tick();
  EXPECT_EQ(w.clicks, 1);

  w.input.InjectTouch(3, on, TouchPhase::Began);
  w.Tick();
  w.input.InjectTouch(3, on, TouchPhase::Ended);
  w.Tick();
  w.Tick();
  EXPECT_EQ(w.clicks, 2);

  // A cancelled touch is no click.
  w.input.InjectTouch(4, on, TouchPhase::Began);
  w.Tick();
  w.input.InjectTouch(4, on, TouchPhase::Canceled);
  w.Tick();
  w.Tick();
  EXPECT_EQ(w.clicks, 2);
}

TEST(UiEngineInput, LockedCursorMissesTheUiAndSimulatedTouchesClickOnce) {
  InputWorld w;
  // The button sits where a locked cursor points (the screen centre).
  w.button->GetComponent<RectTransform>()->anchoredPosition = Vec2(350, 275);
  const Vec2 on(400, 300);
  w.input.SetCursorLock(CursorLockMode::Locked);
  w.input.InjectMouseMove(on);
  w.input.InjectMouseButton(0, true);
  w.Tick();
  w.input.InjectMouseButton(0, false);
  w.Tick();
  EXPECT_EQ(w.clicks, 0);

  w.input.SetCursorLock(CursorLockMode::None);
  w.input.SetSimulateTouchesWithMouse(true);
  w.input.InjectMouseMove(on);
  w.input.InjectMouseButton(0, true);
  w.Tick();
  w.input.InjectMouseButton(0, false);
  w.Tick();
  w.Tick();
  EXPECT_EQ(w.clicks, 1);  // the mouse and its simulated finger are one pointer
}

}  // namespace
}  // namespace UiTest

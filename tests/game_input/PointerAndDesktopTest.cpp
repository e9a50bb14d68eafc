// The input record: click and drag bookkeeping, the desktop bindings, and the
// manager's broadcast.
#include <gtest/gtest.h>

#include "engine/input/InputSystem.h"
#include "game/input/DesktopInput.h"
#include "game/input/InputManager.h"
#include "tests/support/Recorder.h"

using namespace Engine;
using namespace Rustwind;

namespace {
// Runs one frame of pointer bookkeeping with the given raw flags.
struct PointerRig : TestSupport::World {
  PointerState p;
  // The tick comes before UpdatePointer so that the pointer is updated in a frame whose step is
  // 0.05 s. All three raw flags are overwritten on each call, so nothing carries over between
  // frames except what PointerState keeps itself.
  void Frame(bool down, bool pressed, bool up) {
    runtime.Tick(0.05f);
    p.IsDown = down;
    p.IsPressed = pressed;
    p.IsUp = up;
    p.UpdatePointer();
  }
  // A press held for `frames` frames of 0.05 s, released in the last one.
  void Press(int frames) {
    Frame(true, true, false);
    // The loop covers only the frames between press and release: Press(5) is 1 press frame, 3 held
    // frames and 1 release frame, 0.25 s in all. Press(1) would still run two frames, which is why
    // the click test builds its one-frame case by hand.
    for (int i = 1; i < frames - 1; ++i) Frame(false, true, false);
    Frame(false, false, true);
  }
};
}  // namespace

TEST(PointerState, ShortPressesClickOnTheirReleaseFrameOnly) {
  // Frames counted from and including the press frame: 5 x 0.05 = 0.25 s clicks, 7 x 0.05 = 0.35 s does not.
  for (auto [frames, clicks] : {std::pair{5, true}, {7, false}, {1, true}}) {
    PointerRig rig;
    if (frames == 1) {  // pressed and released within one frame
      rig.runtime.Tick(0.05f);
      rig.p.IsDown = rig.p.IsUp = true;
      rig.p.UpdatePointer();
    } else {
      rig.Press(frames);
    }
    EXPECT_TRUE(rig.p.IsUp);
    EXPECT_EQ(rig.p.IsClicked, clicks) << frames;
    EXPECT_EQ(rig.p.DragState(), 0.0f) << "back to 0 in the release frame";
    // An idle frame follows the release, so a click flag that was set but not cleared by the next
    // update would show here.
    rig.Frame(false, false, false);
    EXPECT_FALSE(rig.p.IsClicked) << "a click lasts one frame";
  }
}

TEST(PointerState, DragStateGrowsWhileHeldAndAStrayReleaseIsNoClick) {
  PointerRig rig;
  EXPECT_EQ(rig.p.DragState(), 0.0f);
  rig.Frame(true, true, false);
  // The press frame itself already counts towards the drag state, so the value is above 0 before
  // the pointer has been held for a second frame.
  const float first = rig.p.DragState();
  rig.Frame(false, true, false);
  EXPECT_GT(first, 0.0f);
  EXPECT_GT(rig.p.DragState(), first);

  // A fresh rig is needed because the first one is still in the middle of a press, and its press
  // time would turn this release into a real one.
  PointerRig stray;
  stray.Frame(false, false, true);  // the press began before the source was active
  EXPECT_FALSE(stray.p.IsClicked);
  EXPECT_EQ(stray.p.DragState(), 0.0f);
}

TEST(InputState, ResetKeepsFireHandbrakeAndPointer) {
  InputState s;
  s.Move = {1, 1};
  s.Look = {1, 1};
  s.JumpInvoke = s.Interaction1 = s.Use = s.Sprint = s.QuitCar = true;
  s.Fire = s.Handbrake = true;
  // The press time is set directly, without any frame, and read back through DragState, so an
  // unchanged 0.2 proves that Reset left the pointer alone.
  s.PrimaryPointer._pressTime = 0.2f;
  s.Reset();
  EXPECT_EQ(s.Move, Vec2(0));
  EXPECT_EQ(s.Look, Vec2(0));
  EXPECT_FALSE(s.JumpInvoke || s.Interaction1 || s.Use || s.Sprint || s.QuitCar);
  EXPECT_TRUE(s.Fire && s.Handbrake);
  EXPECT_EQ(s.PrimaryPointer.DragState(), 0.2f);
}

namespace {
struct DesktopRig : TestSupport::World {
  InputSystem& input = runtime.Service<InputSystem>();
  InputManager* manager = nullptr;
  DesktopInput* desktop = nullptr;
  std::vector<InputState> records;
  GameObject* pause = nullptr;
  DesktopRig() {
    // The manager is made before the desktop source, which becomes its handler without any
    // SetInputHandler call in this rig.
    manager = Make("Input")->AddComponent<InputManager>();
    manager->OnInputEvent.Add([this](InputState s) { records.push_back(s); });
    desktop = Make("Desktop")->AddComponent<DesktopInput>();
    input.SetScreenSize(800, 600);
  }
  // PauseScreenObject is static and outlives the rig, while the callable set by the pause test
  // captures the rig by reference. It is cleared here so that a later test cannot call into a
  // destroyed rig.
  ~DesktopRig() { InputManager::PauseScreenObject = nullptr; }
  // Returns a reference into the records vector, which the next frame's push_back may invalidate.
  // Callers that compare several frames therefore copy the result.
  const InputState& Frame() {
    runtime.Tick(1.0f / 60);
    return records.back();
  }
};
}  // namespace

TEST(DesktopInput, RegistersItselfAndLocksTheCursor) {
  // The capture starts before the rig because the source registers, and logs it, inside the rig's
  // constructor.
  LogCapture log;
  DesktopRig rig;
  EXPECT_EQ(rig.manager->InputHandler(), rig.desktop);
  EXPECT_EQ(log.Count(LogLevel::Info, "Setting input to DesktopInput"), 1);
  EXPECT_EQ(Input::GetCursorLock(), CursorLockMode::Locked);
  EXPECT_FALSE(Input::CursorVisible());
}

TEST(DesktopInput, BindingsFollowTheControlTable) {
  DesktopRig rig;
  rig.input.InjectKey(KeyCode::Space, true);
  rig.input.InjectKey(KeyCode::E, true);
  rig.input.InjectKey(KeyCode::LeftShift, true);
  rig.input.InjectMouseButton(0, true);
  const InputState first = rig.Frame();
  EXPECT_TRUE(first.JumpInvoke);
  EXPECT_TRUE(first.Handbrake);
  EXPECT_TRUE(first.Use && first.QuitCar) << "E serves both";
  EXPECT_TRUE(first.Sprint);
  EXPECT_TRUE(first.Fire && first.PrimaryPointer.IsDown && first.PrimaryPointer.IsPressed);

  // Only the mouse button is released. Space, E and Shift stay down, so the second record
  // separates one-frame actions such as jumping from held ones such as the handbrake.
  rig.input.InjectMouseButton(0, false);
  const InputState second = rig.Frame();
  EXPECT_FALSE(second.JumpInvoke) << "held Space jumps once";
  EXPECT_TRUE(second.Handbrake) << "and keeps the handbrake on";
  EXPECT_FALSE(second.Use || second.QuitCar || second.Fire);
  EXPECT_TRUE(second.PrimaryPointer.IsUp && second.PrimaryPointer.IsClicked);

  rig.input.InjectKey(KeyCode::W, true);
  rig.input.InjectKey(KeyCode::F, true);
  const InputState walk = rig.Frame();
  EXPECT_GT(walk.Move.y, 0.0f);
  EXPECT_TRUE(walk.Interaction1);
}

TEST(DesktopInput, PauseScreenZeroesLookButNotThePointerDelta) {
  DesktopRig rig;
  rig.pause = rig.Make("Pause");
  // The pause screen starts hidden, so the Tab press below has to open it.
  rig.pause->SetActive(false);
  InputManager::PauseScreenObject = [&rig] { return rig.pause; };
  rig.input.InjectMouseDelta({10, 0});
  const InputState playing = rig.Frame();
  EXPECT_GT(playing.Look.x, 0.0f);
  EXPECT_FLOAT_EQ(playing.Look.x, playing.PrimaryPointer.Delta.x * rig.desktop->_lookSensitivity);

  // Capturing starts only after the playing frame, so the count covers just the frame in which Tab
  // goes down.
  LogCapture log;
  rig.input.InjectKey(KeyCode::Tab, true);
  rig.Frame();
  EXPECT_TRUE(rig.pause->ActiveSelf());
  EXPECT_EQ(log.Count(LogLevel::Info, "True"), 1);
  rig.input.InjectMouseDelta({10, 0});
  // Tab is still held in this frame. A zero look therefore also shows that holding the key does
  // not toggle the screen off again.
  const InputState paused = rig.Frame();
  EXPECT_EQ(paused.Look, Vec2(0));
  EXPECT_GT(paused.PrimaryPointer.Delta.x, 0.0f);
}

TEST(DesktopInput, TabWithoutAPauseScreenSaysSo) {
  DesktopRig rig;
  LogCapture log;
  rig.input.InjectKey(KeyCode::Tab, true);
  rig.Frame();
  EXPECT_EQ(log.Count(LogLevel::Info, "False"), 1);
}

// Keys, buttons, axes and touches as game code reads them frame by frame.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"

using namespace Engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class InputTest : public ::testing::Test {
 protected:
  Runtime rt;
  InputSystem& in = rt.Service<InputSystem>();
  void Frame() { rt.Tick(kFrame); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
};

struct Edges {
  bool down, held, up;
};

TEST_F(InputTest, KeyAndButtonEdgesAcrossFrames) {
  // Hold for two frames, then release; and a tap that starts and ends inside one frame.
  auto key = [] {
    return Edges{Input::GetKeyDown(KeyCode::W), Input::GetKey(KeyCode::W), Input::GetKeyUp(KeyCode::W)};
  };
  auto button = [] {
    return Edges{Input::GetMouseButtonDown(1), Input::GetMouseButton(1), Input::GetMouseButtonUp(1)};
  };
  struct Step {
    const char* what;
    int press;  // 1 down, -1 up, 2 down and up in the same frame, 0 nothing
    Edges expect;
  };
  const Step steps[] = {
      {"press", 1, {true, true, false}},        {"hold", 0, {false, true, false}},
      {"release", -1, {false, false, true}},    {"idle", 0, {false, false, false}},
      {"tap", 2, {true, true, false}},          {"tap released next frame", 0, {false, false, true}},
      {"idle again", 0, {false, false, false}},
  };
  for (const Step& s : steps) {
    if (s.press == 1 || s.press == 2) {
      in.InjectKey(KeyCode::W, true);
      in.InjectMouseButton(1, true);
    }
    if (s.press == -1 || s.press == 2) {
      in.InjectKey(KeyCode::W, false);
      in.InjectMouseButton(1, false);
    }
    Frame();
    for (Edges e : {key(), button()}) {
      EXPECT_EQ(e.down, s.expect.down) << s.what;
      EXPECT_EQ(e.held, s.expect.held) << s.what;
      EXPECT_EQ(e.up, s.expect.up) << s.what;
    }
  }
  EXPECT_FALSE(Input::GetKey(KeyCode::A));
  EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(InputTest, HorizontalAxisRisesSnapsOnReversalAndFalls) {
  in.InjectKey(KeyCode::D, true);
  Frame();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 3 * kFrame, 1e-5);
  // 3 units/s: full deflection after a third of a second, not before.
  Frames(18);
  EXPECT_LT(Input::GetAxis("Horizontal"), 1);
  Frames(2);
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1);

  // Reversing jumps through zero instead of gliding back from +1.
  in.InjectKey(KeyCode::D, false);
  in.InjectKey(KeyCode::LeftArrow, true);
  Frame();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), -1);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), -3 * kFrame, 1e-5);

  // Both directions held cancel out in the raw value.
  in.InjectKey(KeyCode::RightArrow, true);
  Frame();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0);

  // Released: falls back to rest at the same rate.
  in.InjectKey(KeyCode::LeftArrow, false);
  in.InjectKey(KeyCode::RightArrow, false);
  Frames(30);
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0);
}

TEST_F(InputTest, VerticalAxisAndLeftStickAddUp) {
  in.InjectKey(KeyCode::S, true);
  Frame();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), -1);
  in.InjectKey(KeyCode::S, false);
  Frames(30);
  in.InjectGamepadStick(0, Vec2(0.05f, 1.0f));  // x inside the dead zone
  Frame();
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1);
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0);
  in.InjectKey(KeyCode::UpArrow, true);
  Frames(30);
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1);  // keys plus stick stay within -1..1
}

TEST_F(InputTest, MouseAxesArePerFrameMovementTimesSensitivity) {
  in.InjectMouseDelta(Vec2(5, -2));
  in.InjectMouseDelta(Vec2(5, 0));
  Frame();
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 1.0f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -0.2f);
  Frame();
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0);

  // A move to a position counts as movement and sets the pointer.
  in.InjectMouseMove(Vec2(100, 50));
  Frame();
  in.InjectMouseMove(Vec2(110, 40));
  Frame();
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 1.0f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -1.0f);
  EXPECT_EQ(Input::MousePosition(), Vec2(110, 40));

  // A locked cursor points at the screen centre; movement still arrives.
  in.SetScreenSize(800, 601);
  Input::SetCursorLock(CursorLockMode::Locked);
  in.InjectMouseDelta(Vec2(-3, 0));
  Frame();
  EXPECT_EQ(Input::MousePosition(), Vec2(400, 300));
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), -0.3f);
  EXPECT_EQ(Input::GetCursorLock(), CursorLockMode::Locked);

  // The right stick turns at a steady rate: one unit per 60 Hz frame at full deflection.
  in.InjectGamepadStick(1, Vec2(1, -0.1f));
  rt.Tick(1.0f / 30);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 2.0f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), 0.0f);  // inside the dead zone
}

TEST_F(InputTest, UnknownAxisReadsZeroAndIsLoggedOnce) {
  LogCapture log;
  EXPECT_EQ(Input::GetAxis("Throttle"), 0);
  EXPECT_EQ(Input::GetAxisRaw("Throttle"), 0);
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
}

TEST_F(InputTest, MouseActsAsFingerZero) {
  Input::SimulateTouchesWithMouse(true);
  in.InjectMouseMove(Vec2(100, 100));
  Frame();
  EXPECT_EQ(Input::TouchCount(), 0);  // moving without a press is no touch

  struct Step {
    const char* what;
    int button;  // 1 press, -1 release, 0 none
    Vec2 moveTo;
    TouchPhase phase;
    Vec2 position, delta;
  };
  const Step steps[] = {
      {"press", 1, Vec2(100, 100), TouchPhase::Began, Vec2(100, 100), Vec2(0)},
      {"drag", 0, Vec2(110, 95), TouchPhase::Moved, Vec2(110, 95), Vec2(10, -5)},
      {"hold still", 0, Vec2(110, 95), TouchPhase::Stationary, Vec2(110, 95), Vec2(0)},
      {"release", -1, Vec2(120, 95), TouchPhase::Ended, Vec2(120, 95), Vec2(10, 0)},
  };
  for (const Step& s : steps) {
    in.InjectMouseMove(s.moveTo);
    if (s.button) in.InjectMouseButton(0, s.button > 0);
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1) << s.what;
    const Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 0) << s.what;
    EXPECT_EQ(t.phase, s.phase) << s.what;
    EXPECT_EQ(t.position, s.position) << s.what;
    EXPECT_EQ(t.deltaPosition, s.delta) << s.what;
  }
  Frame();
  EXPECT_EQ(Input::TouchCount(), 0);

  // A click inside one frame still shows Began, then Ended.
  in.InjectMouseButton(0, true);
  in.InjectMouseButton(0, false);
  Frame();
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  Frame();
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);

  // Without simulation the mouse makes no touches.
  Input::SimulateTouchesWithMouse(false);
  in.InjectMouseButton(0, true);
  Frames(2);
  EXPECT_EQ(Input::TouchCount(), 0);
  EXPECT_TRUE(Input::GetMouseButton(0));
}

TEST_F(InputTest, SeveralFingersKeepTheirIdsAndLandingOrder) {
  in.InjectTouch(4, Vec2(10, 10), TouchPhase::Began);
  in.InjectTouch(1, Vec2(900, 10), TouchPhase::Began);
  Frame();
  ASSERT_EQ(Input::TouchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 4);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);

  in.InjectTouch(1, Vec2(920, 10), TouchPhase::Moved);
  in.InjectTouch(4, Vec2(10, 10), TouchPhase::Ended);
  Frame();
  ASSERT_EQ(Input::TouchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(1).deltaPosition, Vec2(20, 0));

  in.InjectTouch(1, Vec2(920, 10), TouchPhase::Canceled);
  Frame();
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  Frame();
  EXPECT_EQ(Input::TouchCount(), 0);
  EXPECT_EQ(Input::GetTouch(5).fingerId, 0);  // out of range reads as an empty touch
}

// The SDL pump: device fingers get the lowest free ids, y is flipped to point up.
TEST_F(InputTest, SdlFingersGetLowestFreeIdsAndScreenPixels) {
  in.SetScreenSize(1000, 500);
  auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    in.ProcessSdlEvent(e);
  };
  finger(SDL_FINGERDOWN, 1001, 0.1f, 0.2f);
  finger(SDL_FINGERDOWN, 2002, 0.9f, 0.5f);
  Frame();
  ASSERT_EQ(Input::TouchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
  EXPECT_NEAR(Input::GetTouch(0).position.x, 100, 1e-3);
  EXPECT_NEAR(Input::GetTouch(0).position.y, 400, 1e-3);

  finger(SDL_FINGERUP, 1001, 0.1f, 0.2f);
  Frame();
  Frame();
  finger(SDL_FINGERDOWN, 3003, 0.5f, 0.5f);  // reuses the freed id 0
  Frame();
  ASSERT_EQ(Input::TouchCount(), 2);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 0);

  // Keys by position; repeats are not new presses; losing focus releases everything.
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.keysym.scancode = SDL_SCANCODE_W;
  in.ProcessSdlEvent(k);
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::W));
  k.key.repeat = 1;
  in.ProcessSdlEvent(k);
  Frame();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::W));
  EXPECT_TRUE(Input::GetKey(KeyCode::W));
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  in.ProcessSdlEvent(focus);
  Frame();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
  for (int i = 0; i < Input::TouchCount(); ++i) EXPECT_EQ(Input::GetTouch(i).phase, TouchPhase::Canceled);
}

TEST(KeyNames, RoundTripAndDigits) {
  for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k)
    EXPECT_EQ(KeyCodeFromName(KeyCodeName(static_cast<KeyCode>(k))), static_cast<KeyCode>(k));
  EXPECT_EQ(KeyCodeFromName("1"), KeyCode::Alpha1);
  EXPECT_EQ(KeyCodeFromName("Shift"), KeyCode::None);
}

}  // namespace

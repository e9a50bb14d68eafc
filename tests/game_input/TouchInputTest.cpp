// The touch source: the floating move stick, the look area as look and
// pointer, the buttons' flags, the driving panel's smoothed throttle and the
// panels switching with the seat, all driven by injected touches.
#include <gtest/gtest.h>

#include "engine/input/InputSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/HoldButton.h"
#include "engine/ui/Image.h"
#include "game/input/InputManager.h"
#include "game/input/MobileInput.h"
#include "game/input/PlayerInput.h"
#include "game/player/FPSController.h"
#include "game/vehicle/CarControllerV2.h"
#include "game/vehicle/CarInteractable.h"
#include "tests/support/Recorder.h"

using namespace Engine;
using namespace Rustwind;

namespace {

// The step of each frame in the touch tests. The throttle decay expected further down is computed
// from it as well.
constexpr float kDt = 1.0f / 60;

// The touch controls on a canvas of screen pixels: the stick's area on the
// left half, the look area on the right half with a jump button inside it,
// and the driving panel's buttons along the bottom.
struct TouchRig : TestSupport::World {
  InputSystem& input = runtime.Service<InputSystem>();
  InputManager* manager = nullptr;
  MobileInput* mobile = nullptr;
  Joystick* stick = nullptr;
  TouchZone* zone = nullptr;
  GameObject* walking = nullptr;
  GameObject* driving = nullptr;
  std::vector<InputState> records;

  // The default width puts the border between the stick and the look half at x = 640, the value on
  // which the landing cases of the joystick test are built.
  explicit TouchRig(Vec2 screen = Vec2(1280, 720)) {
    input.SetScreenSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
    Make("EventSystem")->AddComponent<UI::EventSystem>();
    GameObject* canvas = Make("Touch");
    canvas->AddComponent<UI::RectTransform>();
    canvas->AddComponent<UI::Canvas>();

    walking = Make("Walking", canvas);
    walking->AddComponent<UI::RectTransform>()->Stretch();
    GameObject* stickObject = Make("Stick", walking);
    // The stick's rectangle spans the whole screen, so the left-half limit checked below does not
    // come from its size.
    stickObject->AddComponent<UI::RectTransform>()->Stretch();
    stick = stickObject->AddComponent<Joystick>();
    stick->alphaGroup = stickObject->AddComponent<UI::CanvasGroup>();
    stick->_canvasRect = stickObject->GetComponent<UI::RectTransform>();
    // The base is 200 pixels across, so full deflection is a drag of 100 pixels from its centre;
    // the expected stick vectors below are drags divided by 100.
    stick->joystickBackground = Rect("Base", stickObject, Vec2(100, 100), Vec2(200, 200));
    // Rect puts the pivot in the lower-left corner. Moved to the middle, it lets the base be
    // centred on the finger by its position alone.
    stick->joystickBackground->pivot = Vec2(0.5f);
    stick->joystickHandle = Rect("Knob", stick->joystickBackground->GetGameObject(), Vec2(60, 60), Vec2(80, 80));
    // The knob is anchored and pivoted at the base's centre and then reset to offset 0, replacing
    // the position given to Rect. Its offset is then directly the deflection in pixels.
    stick->joystickHandle->anchorMin = stick->joystickHandle->anchorMax = stick->joystickHandle->pivot = Vec2(0.5f);
    stick->joystickHandle->anchoredPosition = Vec2(0);

    GameObject* look = Make("Look", canvas);
    auto* area = look->AddComponent<UI::RectTransform>();
    // Anchors from (0.5, 0) to (1, 1) with a zero sizeDelta cover exactly the right half, x from
    // 640 to 1280 at the default size, and follow any other screen width.
    area->SetAnchors(Vec2(0.5f, 0), Vec2(1, 1));
    area->sizeDelta = Vec2(0);
    zone = look->AddComponent<TouchZone>();
    zone->dynamicArea = area;

    driving = Make("Driving", canvas);
    driving->AddComponent<UI::RectTransform>()->Stretch();

    // This local hides the InputSystem member of the same name for the rest of the constructor.
    GameObject* input = Make("Input");
    manager = input->AddComponent<InputManager>();
    manager->OnInputEvent.Add([this](InputState s) { records.push_back(s); });
    GameObject* source = Make("Mobile", input);
    // The source stays inactive until all its fields are set, because it hooks up to its buttons
    // when it is enabled.
    source->SetActive(false);
    mobile = source->AddComponent<MobileInput>();
    mobile->_moveJoystick = stick;
    mobile->_lookZone = zone;
    mobile->_fpsInput = walking;
    mobile->_carInput = driving;
    mobile->_jumpButton = Button("Jump", walking, Vec2(1100, 100));
    mobile->_sprintButton = Button("Sprint", walking, Vec2(1100, 250));
    // This button hangs on the canvas itself and not on a panel, so switching between walking and
    // driving does not hide it along with the panel.
    mobile->_interactionButton = Button("Interact", canvas, Vec2(1100, 400));
    // Gas sits on the same spot as Jump. That works because the two panels are shown in turn, and
    // a test that shows one by hand has to hide the other.
    mobile->_gasButton = Hold("Gas", driving, Vec2(1100, 100));
    mobile->_brakeButton = Hold("Brake", driving, Vec2(950, 100));
    mobile->_leftButton = Hold("Left", driving, Vec2(50, 100));
    mobile->_rightButton = Hold("Right", driving, Vec2(200, 100));
    source->SetActive(true);
  }

  UI::RectTransform* Rect(const std::string& name, GameObject* parent, Vec2 pos, Vec2 size) {
    auto* rt = Make(name, parent)->AddComponent<UI::RectTransform>();
    // With anchors and pivot all at (0, 0), the position is the lower-left corner measured from
    // the parent's lower-left corner, which equals screen pixels under the stretched panels.
    rt->anchorMin = rt->anchorMax = rt->pivot = Vec2(0);
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
  }
  // A 100 x 100 control with its lower-left corner at `pos`.
  GameObject* Control(const std::string& name, GameObject* parent, Vec2 pos) {
    GameObject* go = Rect(name, parent, pos, Vec2(100))->GetGameObject();
    go->AddComponent<UI::Image>();
    return go;
  }
  UI::Button* Button(const std::string& name, GameObject* parent, Vec2 pos) {
    return Control(name, parent, pos)->AddComponent<UI::Button>();
  }
  UI::HoldButton* Hold(const std::string& name, GameObject* parent, Vec2 pos) {
    return Control(name, parent, pos)->AddComponent<UI::HoldButton>();
  }
  static Vec2 Centre(Component* c) { return c->GetComponent<UI::RectTransform>()->ScreenRect().Center(); }

  // The reference points into a growing vector and holds only until the next frame, so tests that
  // go on ticking copy the record.
  const InputState& Frame() {
    runtime.Tick(kDt);
    return records.back();
  }
  // The touch is only injected here; its effect is read from the records after the next Frame
  // call.
  void Touch(int finger, Vec2 at, TouchPhase phase) { input.InjectTouch(finger, at, phase); }
  // A finger that lands on the control, stays a frame and lifts.
  void Tap(Component* control, int finger = 5) {
    // Two frames are run, so the last two records are the landing and the lift. The default finger
    // 5 differs from the ids 0 to 3 that the tests hold down themselves.
    Touch(finger, Centre(control), TouchPhase::Began);
    Frame();
    Touch(finger, Centre(control), TouchPhase::Ended);
    Frame();
  }
};

}  // namespace

TEST(Joystick, LandsOnTheLeftHalfOnlyAndClampsToFullDeflection) {
  struct Case {
    Vec2 land, drag, vector;
    bool held;
  };
  // With a radius of 100 pixels, a drag of 150 clamps to 1, while (30, -40) has length 50 and
  // passes unclamped as (0.3, -0.4). The last two cases sit on either side of the border: 639
  // takes the stick, and 640 does not, even though that finger is dragged into the left half.
  for (const Case& c : {Case{{300, 300}, {150, 0}, {1, 0}, true}, Case{{300, 300}, {30, -40}, {0.3f, -0.4f}, true},
                        Case{{639, 300}, {0, 300}, {0, 1}, true}, Case{{640, 300}, {-150, 0}, {0, 0}, false}}) {
    // Each case gets its own rig, because a held stick keeps its finger and its moved base.
    TouchRig rig;
    rig.Touch(0, c.land, TouchPhase::Began);
    rig.Frame();
    rig.Touch(0, c.land + c.drag, TouchPhase::Moved);
    const InputState& s = rig.Frame();
    EXPECT_EQ(rig.stick->IsHeld(), c.held) << c.land.x;
    EXPECT_NEAR(s.Move.x, c.vector.x, 1e-5f) << c.land.x << " " << c.drag.x;
    EXPECT_NEAR(s.Move.y, c.vector.y, 1e-5f) << c.land.x << " " << c.drag.y;
    if (!c.held) continue;
    const Vec2 base = rig.stick->joystickBackground->ScreenRect().Center();
    EXPECT_NEAR(base.x, c.land.x, 1e-3f) << "the base lands under the finger";
    const Vec2 knob = rig.stick->joystickHandle->ScreenRect().Center() - base;
    // The knob's travel equals the vector times the radius, so (0.3, -0.4) leaves it 30 pixels
    // right of and 40 below the base's centre.
    EXPECT_NEAR(knob.x, c.vector.x * 100, 1e-3f);
    EXPECT_NEAR(knob.y, c.vector.y * 100, 1e-3f);
  }
}

TEST(Joystick, LiftingStopsAtOnceAndFadesOutAndASecondFingerIsIgnored) {
  TouchRig rig;
  rig.Touch(0, {300, 300}, TouchPhase::Began);
  rig.Frame();
  rig.Touch(1, {100, 100}, TouchPhase::Began);  // another finger on the left half
  rig.Touch(0, {300, 380}, TouchPhase::Moved);
  rig.Frame();
  rig.Touch(1, {400, 100}, TouchPhase::Moved);
  // The first finger moved up 80 of 100 pixels, hence 0.8. The second one went 300 pixels to the
  // right, which would have shown up in x.
  EXPECT_NEAR(rig.Frame().Move.y, 0.8f, 1e-5f);
  EXPECT_NEAR(rig.records.back().Move.x, 0, 1e-5f) << "the second finger moves nothing";
  for (int i = 0; i < 60; ++i) rig.Frame();
  EXPECT_GT(rig.stick->alphaGroup->Alpha(), 0.95f) << "faded in while held";

  rig.Touch(0, {300, 380}, TouchPhase::Ended);
  // Input and picture part ways here: Move is zero in the very frame of the lift, while the alpha
  // takes further frames to fade.
  EXPECT_EQ(rig.Frame().Move, Vec2(0));
  EXPECT_FALSE(rig.stick->IsHeld());
  const float first = rig.stick->alphaGroup->Alpha();
  for (int i = 0; i < 60; ++i) rig.Frame();
  EXPECT_LT(rig.stick->alphaGroup->Alpha(), first);
  EXPECT_LT(rig.stick->alphaGroup->Alpha(), 0.01f);
}

TEST(Joystick, HiddenWhileHeldItLetsGo) {
  TouchRig rig;
  rig.Touch(0, {300, 300}, TouchPhase::Began);
  rig.Frame();
  rig.Touch(0, {300, 400}, TouchPhase::Moved);
  EXPECT_EQ(rig.Frame().Move, Vec2(0, 1));
  // The panel is hidden without any Ended touch, so the stick has to let go when it is disabled
  // and cannot wait for the finger.
  rig.walking->SetActive(false);  // the player sat down with his finger on the stick
  rig.Frame();
  rig.walking->SetActive(true);
  // The finger is still down and sends no new Began, so the stick must not pick it up again.
  EXPECT_EQ(rig.Frame().Move, Vec2(0)) << "no walking on by himself once back on foot";
  EXPECT_FALSE(rig.stick->IsHeld());
}

TEST(MobileInput, TapsGiveOneRecordAndSprintToggles) {
  TouchRig rig;
  rig.mobile->_interactionButton->GetGameObject()->SetActive(true);  // shown while aiming at something
  rig.Touch(5, TouchRig::Centre(rig.mobile->_interactionButton.Get()), TouchPhase::Began);
  rig.Frame();
  rig.Touch(5, TouchRig::Centre(rig.mobile->_interactionButton.Get()), TouchPhase::Ended);
  // Taken before the frame that handles the lift. Counting from at - 1 includes the record of the
  // landing too, so five records are checked and the interaction has to appear in exactly one of
  // them.
  const size_t at = rig.records.size();
  for (int i = 0; i < 4; ++i) rig.Frame();
  int interactions = 0;
  for (size_t i = at - 1; i < rig.records.size(); ++i) interactions += rig.records[i].Interaction1 ? 1 : 0;
  EXPECT_EQ(interactions, 1);
  EXPECT_FALSE(rig.records.back().JumpInvoke);

  rig.Tap(rig.mobile->_sprintButton.Get());
  EXPECT_TRUE(rig.Frame().Sprint);
  EXPECT_TRUE(rig.Frame().Sprint) << "stays on";
  rig.Tap(rig.mobile->_sprintButton.Get());
  EXPECT_FALSE(rig.Frame().Sprint) << "tapped twice: off";

  // Enabled again (wired again): one tap still toggles once.
  rig.mobile->GetGameObject()->SetActive(false);
  // Were the button handlers added a second time without removing the first, one tap would toggle
  // twice and Sprint would still be off below.
  rig.mobile->GetGameObject()->SetActive(true);
  rig.Tap(rig.mobile->_sprintButton.Get());
  EXPECT_TRUE(rig.Frame().Sprint);
  EXPECT_EQ(rig.manager->InputHandler(), rig.mobile);
}

TEST(MobileInput, GasAndBrakeReverseAndTheThrottleDecaysAtItsRate) {
  TouchRig rig;
  // This rig has no player or router, so the flag and both panels are switched by hand.
  rig.mobile->_isInsideCar = true;  // as the seat change sets it
  rig.walking->SetActive(false);
  rig.driving->SetActive(true);
  const Vec2 gas = TouchRig::Centre(rig.mobile->_gasButton.Get());
  const Vec2 brake = TouchRig::Centre(rig.mobile->_brakeButton.Get());
  const Vec2 left = TouchRig::Centre(rig.mobile->_leftButton.Get());
  rig.Touch(1, gas, TouchPhase::Began);
  rig.Touch(2, brake, TouchPhase::Began);
  rig.Touch(3, left, TouchPhase::Began);
  // Two seconds are enough for the smoothed throttle and steering to come within 0.001 of their
  // targets.
  for (int i = 0; i < 120; ++i) rig.Frame();
  EXPECT_NEAR(rig.records.back().Move.y, -1, 1e-3f) << "brake wins over gas";
  EXPECT_NEAR(rig.records.back().Move.x, -1, 1e-3f);
  EXPECT_FALSE(rig.records.back().Handbrake);

  rig.Touch(1, gas, TouchPhase::Ended);
  rig.Touch(2, brake, TouchPhase::Ended);
  rig.Touch(3, left, TouchPhase::Ended);
  // The value is copied before the next frame adds a record, since the ratio below needs both
  // sides of a single step.
  const float before = rig.records.back().Move.y;
  const float after = rig.Frame().Move.y;
  // The rate is 5 per second, so one frame keeps 1 - 5/60 = 0.917 of the value: from -1 the
  // throttle goes to about -0.917. Testing the ratio makes the check independent of how close to
  // -1 it had come.
  EXPECT_NEAR(after / before, 1 - 5 * kDt, 1e-4f) << "about 8 % of what is left per frame at 60 frames per second";
  for (int i = 0; i < 120; ++i) rig.Frame();
  // After 121 steps in all, 0.917 to that power is below 0.0001, well inside the tolerance.
  EXPECT_NEAR(rig.records.back().Move.y, 0, 1e-3f);

  rig.Touch(1, gas, TouchPhase::Began);
  for (int i = 0; i < 120; ++i) rig.Frame();
  EXPECT_NEAR(rig.records.back().Move.y, 1, 1e-3f) << "gas alone drives forward";
}

TEST(TouchZone, AShortTapClicksAndAHoldDoesNot) {
  TouchRig rig;
  // The point is in the look half and to the left of the jump, sprint and interaction buttons,
  // which begin at x = 1100, so only the zone receives the finger.
  const Vec2 at(900, 500);
  struct Case {
    int frames;
    bool clicks;
  };
  // Counting the release frame, the finger is down for 4/60 = 0.07 s or 31/60 = 0.52 s. The two
  // lie on either side of the click limit, which the PointerState test places between 0.25 s and
  // 0.35 s.
  for (Case c : {Case{3, true}, Case{30, false}}) {
    rig.Touch(0, at, TouchPhase::Began);
    const InputState first = rig.Frame();
    EXPECT_TRUE(first.PrimaryPointer.IsDown && first.PrimaryPointer.IsPressed);
    EXPECT_EQ(first.PrimaryPointer.ScreenPosition, Vec2(640, 360)) << "aims through the screen centre";
    for (int i = 1; i < c.frames; ++i) rig.Frame();
    rig.Touch(0, at, TouchPhase::Ended);
    const InputState last = rig.Frame();
    EXPECT_TRUE(last.PrimaryPointer.IsUp);
    EXPECT_EQ(last.PrimaryPointer.IsClicked, c.clicks) << c.frames;
    // This idle frame also separates the two cases, which share one rig.
    EXPECT_FALSE(rig.Frame().PrimaryPointer.IsClicked);
  }
  EXPECT_FALSE(rig.stick->IsHeld()) << "the right half is no stick";

  // A finger on a control drawn over the area presses the control, not the view.
  rig.Tap(rig.mobile->_jumpButton.Get());
  EXPECT_TRUE(rig.records.back().JumpInvoke);
  // The last two records are the landing and the lift of the tap, the frames in which a press or a
  // click would appear if the zone had taken the finger.
  for (size_t i = rig.records.size() - 2; i < rig.records.size(); ++i)
    EXPECT_FALSE(rig.records[i].PrimaryPointer.IsPressed || rig.records[i].PrimaryPointer.IsClicked);
}

TEST(TouchZone, LookFollowsTheFingerAndTheVerticalTakesTheAspectRatio) {
  TouchRig rig(Vec2(2400, 1080));
  rig.Touch(0, {1800, 500}, TouchPhase::Began);
  rig.Frame();
  for (int i = 1; i <= 10; ++i) {
    // Each step moves the finger by 24 of 2400 pixels across and 10.8 of 1080 up, 0.01 of the
    // screen on either axis.
    rig.Touch(0, Vec2(1800 + 24 * i, 500 + 10.8f * i), TouchPhase::Moved);
    rig.Frame();
  }
  const InputState& s = rig.records.back();
  EXPECT_GT(s.Look.x, 0.0f);
  // The pointer delta is the fraction of the screen width times 2, so 0.01 per frame becomes 0.02.
  EXPECT_NEAR(s.PrimaryPointer.Delta.x, 24.0f / 2400 * 2, 1e-6f);
  // The same fraction of the screen on both axes: the vertical is scaled by 2400 / 1080.
  EXPECT_NEAR(s.Look.y / s.Look.x, 2400.0f / 1080, 1e-3f);
  rig.mobile->_applyLookAspectRatio = false;
  // GetInput is called directly, without a tick, so it reads the same zone state as the last
  // record and differs only by the aspect switch. It adds no record either.
  const InputState plain = rig.mobile->GetInput();
  EXPECT_NEAR(plain.Look.y, plain.Look.x, 1e-6f);
  // With the switch off, the look is the zone's vector times 0.25 on both axes, with no extra
  // factor on the vertical.
  EXPECT_NEAR(plain.Look.x, rig.zone->inputVector.x * 0.25f, 1e-7f);

  rig.Touch(0, Vec2(2300, 600), TouchPhase::Ended);
  rig.Frame();
  for (int i = 0; i < 30; ++i) rig.Frame();
  EXPECT_NEAR(glm::length(rig.records.back().Look), 0.0f, 1e-5f) << "glides back to rest";
  // The look is smoothed and only approaches zero, so it is compared with a tolerance; the pointer
  // delta has to be exactly zero once no finger is down.
  EXPECT_EQ(rig.records.back().PrimaryPointer.Delta, Vec2(0));
}

namespace {
// The rig with a player and a car seat, for the panels that follow the seat.
struct SeatedTouchRig : TouchRig {
  FPSController* player = nullptr;
  CarInteractable* seat = nullptr;
  PlayerInput* router = nullptr;
  SeatedTouchRig() {
    auto* p = Make("Player");
    p->AddComponent<Rigidbody>();
    p->AddComponent<CapsuleCollider>();
    player = p->AddComponent<FPSController>();
    auto* c = Make("Car");
    c->SetActive(false);
    c->AddComponent<Rigidbody>()->SetMass(1200);
    c->AddComponent<BoxCollider>()->SetSize({2, 1, 4});
    c->AddComponent<CarControllerV2>();
    auto* seatObject = Make("DriverSeat", c);
    seat = seatObject->AddComponent<CarInteractable>();
    seat->MutableInfo().SeatPlacement = seatObject->GetTransform();
    // The car's own transform serves as the quit point, since these tests look at the panels and
    // not at where the player ends up.
    seat->MutableInfo().QuitPlacement = c->GetTransform();
    c->SetActive(true);
    // The router joins only after the base rig has already enabled the touch source, which is why
    // that source is switched off and on again below.
    router = manager->GetGameObject()->AddComponent<PlayerInput>();
    // The touch source subscribes to the router when enabled.
    mobile->GetGameObject()->SetActive(false);
    mobile->GetGameObject()->SetActive(true);
    Frame();
  }
};
}  // namespace

TEST(MobileInput, PanelsFollowTheSeatAndLetGoOfTheCarControls) {
  SeatedTouchRig rig;
  EXPECT_TRUE(rig.walking->ActiveSelf());
  EXPECT_FALSE(rig.driving->ActiveSelf());
  // No frame runs before the checks, so the panels have to switch within the seat change itself.
  rig.router->SetSeat(rig.seat);
  EXPECT_FALSE(rig.walking->ActiveSelf());
  EXPECT_TRUE(rig.driving->ActiveSelf());
  EXPECT_TRUE(rig.mobile->_isInsideCar);

  // The centre is taken only now that the driving panel is shown, and the finger landing there
  // stays down to the end of the test.
  const Vec2 gas = TouchRig::Centre(rig.mobile->_gasButton.Get());
  rig.Touch(1, gas, TouchPhase::Began);
  for (int i = 0; i < 30; ++i) rig.Frame();
  EXPECT_GT(rig.records.back().Move.y, 0.9f);

  rig.router->SetSeat(nullptr);  // out, the finger still on the gas
  EXPECT_TRUE(rig.walking->ActiveSelf());
  EXPECT_FALSE(rig.driving->ActiveSelf());
  // The flag must be cleared by the seat change, because the button is hidden under the finger and
  // no lift is ever injected.
  EXPECT_FALSE(rig.mobile->_carGas);
  rig.Frame();
  rig.router->SetSeat(rig.seat);
  // The two seconds let any remaining throttle decay, so a value near zero also shows that the old
  // finger, without landing anew, does not press the gas again.
  for (int i = 0; i < 120; ++i) rig.Frame();
  EXPECT_FALSE(rig.mobile->_carGas) << "the held gas does not drive on after getting in again";
  EXPECT_NEAR(rig.records.back().Move.y, 0.0f, 1e-3f);
}

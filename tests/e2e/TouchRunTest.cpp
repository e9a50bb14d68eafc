// The real game scene on the phone's platform layer, headless, touches only:
// no keys, no mouse, no console. The touch controls are found in the scene
// and pressed where they are drawn. The player walks with the stick to the
// one loose wheel, turns the view with the look area, takes the wheel with the
// interaction button, carries it to its slot and installs it; then into the
// driver's seat, parking brake, ignition, brake off, and 500 m down the road
// on the gas button, the lane kept with the steering buttons.
//
// With RW_SHOTS_DIR set (under a display) it draws the touch layout in the
// car into touch_in_car.png there.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

#include "app/ShowcaseUi.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/ui/RectTransform.h"
#include "game/input/DesktopInput.h"
#include "game/input/InputManager.h"
#include "game/input/MobileInput.h"
#include "game/input/PlayerInput.h"
#include "game/interaction/CarPartHandler.h"
#include "game/interaction/InteractionManager.h"
#include "game/platform/PlatformIntegration.h"
#include "game/player/FPSController.h"
#include "game/vehicle/CarPartBase.h"
#include "game/vehicle/CarPartPlacement.h"
#include "game/vehicle/CarPartsState.h"
#include "tests/e2e/CarBuilder.h"
#include "tests/e2e/GameRun.h"
#include "tests/e2e/PlayerBot.h"
#include "tests/e2e/ShotWindow.h"

namespace E2E {
namespace {

// The phone's platform layer for the whole run, from before the scene loads.
struct PhonePlatform {
  PhonePlatform() { PlatformIntegration::SetPlatformOverride("android"); }
  ~PhonePlatform() { PlatformIntegration::SetPlatformOverride(""); }
};

constexpr int kStickFinger = 1, kLookFinger = 2, kTapFinger = 3, kGasFinger = 4, kSteerFinger = 5;

// Plays the player with touches on the scene's own controls.
struct TouchBot {
  GameRun& game;
  FPSController* player;
  MobileInput* mobile;

  bool lookDown = false;
  Vec2 lookAt{0};
  int lookFrames = 0;
  bool stickDown = false;

  Transform* Eye() const { return player->Camera()->GetTransform(); }
  void Touch(int finger, Vec2 at, TouchPhase phase) { game.Input().InjectTouch(finger, at, phase); }
  static Vec2 Centre(Component* control) { return control->GetComponent<UI::RectTransform>()->ScreenRect().Center(); }
  static Vec2 Screen() { return Vec2(Engine::Screen::Width(), Engine::Screen::Height()); }

  // One frame; the look finger counts its time down.
  void Frame() {
    game.Frames(1);
    if (lookDown) ++lookFrames;
  }

  // Degrees of yaw and pitch per frame for each pixel the look finger moves
  // in a frame, once the look area's smoothing has caught up.
  Vec2 DegreesPerPixel() const {
    const Vec2 s = Screen();
    const float k = mobile->_lookSensitivity * player->Sensitivity();
    return Vec2(k * mobile->_lookCustomSens.x / s.x, k * mobile->_lookCustomSens.y * (s.x / s.y) / s.y);
  }

  // Lands the look finger in the free middle of the right half; a spot taken
  // by something drawn there is left for the next one.
  void LandLook() {
    const Vec2 s = Screen();
    for (Vec2 spot : {Vec2(0.68f, 0.55f), Vec2(0.62f, 0.4f), Vec2(0.75f, 0.7f)}) {
      lookAt = spot * s;
      Touch(kLookFinger, lookAt, TouchPhase::Began);
      lookDown = true;
      lookFrames = 0;
      Frame();
      if (mobile->_lookZone->IsTouch()) return;
      Touch(kLookFinger, lookAt, TouchPhase::Ended);
      Frame();
    }
    ADD_FAILURE() << "the look area takes no finger";
  }
  // Lifts the look finger after it has been down long enough not to be a tap.
  void LiftLook() {
    if (!lookDown) return;
    while (lookFrames < 24) Frame();
    Touch(kLookFinger, lookAt, TouchPhase::Ended);
    lookDown = false;
    Frame();
  }

  // One frame of look-finger movement turning the view a part of the way
  // toward the point; with a pitch given (positive looks down) only the yaw
  // follows the point.
  void Look(const Vec3& point, const float* pitchOverride = nullptr) {
    const Vec3 d = glm::inverse(player->GetTransform()->Rotation()) * (point - Eye()->Position());
    const float yawError = glm::degrees(std::atan2(d.x, d.z));
    const float pitch = pitchOverride ? *pitchOverride : glm::degrees(std::atan2(-d.y, glm::length(Vec2(d.x, d.z))));
    const Vec2 perPixel = DegreesPerPixel();
    Vec2 move(0.12f * yawError / perPixel.x, 0.12f * (player->Pitch() - pitch) / perPixel.y);
    move = glm::clamp(move, Vec2(-40), Vec2(40));
    if (!lookDown) LandLook();
    const Vec2 next = lookAt + move;
    const Vec2 s = Screen();
    if ((next.x < 0.52f * s.x || next.x > 0.98f * s.x || next.y < 0.05f * s.y || next.y > 0.95f * s.y) &&
        lookFrames >= 24) {
      LiftLook();  // at the edge: lift and land again in the middle
      LandLook();
    }
    lookAt += move;
    if (move != Vec2(0)) Touch(kLookFinger, lookAt, TouchPhase::Moved);
  }
  float AimError(const Vec3& point) const { return ViewAimError(player, point); }
  float YawError(const Vec3& point) const { return ViewYawError(player, point); }

  // Turns until the view rests on the point, lifts the finger and lets the prompt come.
  void AimAt(const std::function<Vec3()>& point, int settle = 10) {
    int still = 0;
    for (int i = 0; i < 600 && still < 8; ++i) {
      if (AimError(point()) > 0.4f) {
        Look(point());
        still = 0;
      } else {
        ++still;
      }
      Frame();
    }
    LiftLook();
    game.Frames(settle);
  }
  void TurnTo(const std::function<Vec3()>& point, float pitch) {
    for (int i = 0; i < 600 && (YawError(point()) > 1.0f || std::fabs(player->Pitch() - pitch) > 1.0f); ++i) {
      Look(point(), &pitch);
      Frame();
    }
    LiftLook();
  }

  // The stick pushed toward a direction in the player's own frame (x right, y ahead), length up to 1.
  void Stick(Vec2 direction) {
    const Vec2 base(0.2f * Screen().x, 0.35f * Screen().y);
    const float limit = mobile->_moveJoystick->handleLimit;
    if (glm::length(direction) < 1e-3f) {
      if (stickDown) Touch(kStickFinger, base, TouchPhase::Ended);
      stickDown = false;
      return;
    }
    if (!stickDown) {
      Touch(kStickFinger, base, TouchPhase::Began);
      stickDown = true;
      Frame();
    }
    Touch(kStickFinger, base + direction * limit, TouchPhase::Moved);
  }
  Vec2 LocalDirection(const Vec3& goal) const {
    const Vec3 d = glm::inverse(player->GetTransform()->Rotation()) * (goal - player->GetTransform()->Position());
    const float len = glm::length(Vec2(d.x, d.z));
    return len > 1e-4f ? Vec2(d.x, d.z) / len : Vec2(0);
  }

  // Walks with the stick to the point on the ground, the view turned toward it at the given pitch.
  bool WalkTo(const std::function<Vec3()>& goal, float pitch = 0, float within = 0.35f) {
    bool there = false;
    for (int i = 0; i < 60 * 25 && !there; ++i) {
      const Vec3 g = goal();
      const Vec3 at = player->GetTransform()->Position();
      const float distance = glm::length(Vec2(g.x - at.x, g.z - at.z));
      there = distance < within;
      if (there) break;
      const Vec3 level(g.x, Eye()->Position().y, g.z);
      Look(level, &pitch);
      // Slower for the last metre, so he stops where he is sent.
      Stick(LocalDirection(g) * Math::Clamp(distance / 1.0f, 0.35f, 1.0f));
      Frame();
    }
    Stick(Vec2(0));
    LiftLook();
    game.Frames(20);
    return there;
  }

  // A short tap on a control; false when it is not shown.
  bool Tap(Component* control) {
    if (!control || !control->GetGameObject()->ActiveInHierarchy()) return false;
    const Vec2 at = Centre(control);
    Touch(kTapFinger, at, TouchPhase::Began);
    Frame();
    Touch(kTapFinger, at, TouchPhase::Ended);
    Frame();
    game.Frames(5);
    return true;
  }
  bool TapInteract() { return Tap(mobile->_interactionButton.Get()); }
};

constexpr float kCarryPitch = -15;  // looking up while carrying keeps the wheel above the car

class TouchRun : public ::testing::Test {
 protected:
  // Draws this frame into <RW_SHOTS_DIR>/<name>.png; nothing without the variable.
  void Shot(const std::string& name) {
    if (!shots.window) return;
    auto& renderer = game.runtime.Service<Renderer>();
    if (!renderer.IsAttached()) {
      ASSERT_TRUE(renderer.Attach(shots.window.get()));
      App::ConnectUiToRenderer(renderer);
    }
    game.Frames(2);
    const std::string path = shots.dir + "/" + name + ".png";
    EXPECT_TRUE(WritePng(path, shots.window->Width(), shots.window->Height(), shots.window->ReadPixels())) << path;
    shots.window->SwapBuffers();
    renderer.Detach();  // the rest of the run headless again
  }

  void SetUp() override {
    game.Load(1);
    game.Frames(60);
    player = FPSController::Instance();
    car = GameRun::StarterCar();
    manager = InteractionManager::Instance();
    handler = CarPartHandler::Instance();
    mobile = FindObjectOfType<MobileInput>();
    ASSERT_TRUE(player && car && manager && handler && mobile);
    bot = std::make_unique<TouchBot>(TouchBot{game, player, mobile});
  }

  Vec3 CarPoint(const Vec3& local) const { return car->GetTransform()->TransformPoint(local); }
  static Vec3 BoxCentre(Component* on) { return BoxCentreOf(on); }
  CarPlacementV2* Slot(const std::string& id) const {
    for (CarPlacementV2* s : car->GetGameObject()->GetComponentsInChildren<CarPlacementV2>(true))
      if (s->ID == id) return s;
    return nullptr;
  }

  ShotWindow shots;
  PhonePlatform phone;  // before the game's runtime
  GameRun game;
  std::unique_ptr<TouchBot> bot;
  FPSController* player = nullptr;
  CarControllerV2* car = nullptr;
  InteractionManager* manager = nullptr;
  CarPartHandler* handler = nullptr;
  MobileInput* mobile = nullptr;

  Vec3 CarLocal(const Vec3& world) const { return car->GetTransform()->InverseTransformPoint(world); }

  void WalkRound(const Vec3& goalLocal, float pitch) { WalkRoundCar(*bot, car, player, goalLocal, pitch); }

  // Carries what he holds to a point, stepping in with the stick in proportion
  // to what remains, so he comes to rest on the spot instead of rocking across it.
  void Bring(const std::function<Vec3()>& point, const Vec3& outwardLocal) {
    CarryTo(
        *bot, car, player, point, outwardLocal, 3.0f, kCarryPitch,
        [this](float remaining, float) {
          const float push = std::fabs(remaining) < 0.05f ? 0.0f : std::clamp(remaining * 1.2f, -0.6f, 0.6f);
          bot->Stick(Vec2(0, push));
        },
        [this] { bot->Frame(); }, [this] { bot->Stick(Vec2(0)); });
  }

  Transform* Find(const char* path) const {
    Transform* t = car->GetTransform()->Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t;
  }
  Vec3 Trigger(const char* path) const {
    Transform* t = Find(path);
    return t ? BoxCentre(t->GetGameObject()->GetComponent<BoxCollider>()) : Vec3(0);
  }
};

const Vec3 kLeft(-1, 0, 0);

TEST_F(TouchRun, InstallAWheelGetInStartAndDriveFiveHundredMetresByTouchOnly) {
  ASSERT_EQ(game.Input().Touches().size(), 0u);
  EXPECT_EQ(InputManager::Instance()->InputHandler(), mobile) << "the phone's platform picks the touch source";
  GameObject* controls = mobile->_fpsInput->GetTransform()->Parent()->GetGameObject();
  EXPECT_TRUE(controls->ActiveInHierarchy());
  EXPECT_TRUE(mobile->_fpsInput->ActiveInHierarchy());
  EXPECT_FALSE(mobile->_carInput->ActiveInHierarchy());
  EXPECT_FALSE(mobile->_interactionButton->GetGameObject()->ActiveSelf()) << "nothing in sight to operate";
  for (DesktopInput* desktop : FindObjectsOfType<DesktopInput>({.includeInactive = true}))
    EXPECT_FALSE(desktop->GetGameObject()->ActiveInHierarchy());

  // Set-up in code, to keep the run about touch: the starting car gets all
  // its parts but one wheel, and fuel; the front left wheel is
  // left lying for the player.
  for (CarPlacementV2* slot : car->GetGameObject()->GetComponentsInChildren<CarPlacementV2>()) {
    if (slot->IsPlaced() || slot->ID == "wheel_fl") continue;
    CarPartBase* best = nullptr;
    for (CarPartBase* part : FindObjectsOfType<CarPartBase>())
      if (!part->IsPlaced() && part->Matches(*slot) &&
          (!best || glm::distance(part->GetTransform()->Position(), car->GetTransform()->Position()) <
                        glm::distance(best->GetTransform()->Position(), car->GetTransform()->Position())))
        best = part;
    ASSERT_NE(best, nullptr) << slot->ID;
    best->AttachedID = slot->ID;
    best->Place(true);
  }
  car->Conditions()->Fuel = 30;
  game.Frames(60);
  ASSERT_EQ(car->Parts()->Parts().size(), car->GetGameObject()->GetComponentsInChildren<CarPlacementV2>().size() - 1)
      << "every slot but the front left wheel's holds its part";
  ASSERT_FALSE(car->Conditions()->HasCondition(CarCondition::WheelFrontLeft));

  CarPartBase* wheel = nullptr;
  for (CarPartBase* p : FindObjectsOfType<CarPartBase>())
    if (!p->IsPlaced() && p->GetGameObject()->Name() == "wheel" &&
        (!wheel || glm::distance(p->GetTransform()->Position(), car->GetTransform()->Position()) <
                       glm::distance(wheel->GetTransform()->Position(), car->GetTransform()->Position())))
      wheel = p;
  ASSERT_NE(wheel, nullptr);
  CarPlacementV2* slot = Slot("wheel_fl");
  ASSERT_NE(slot, nullptr);

  // To the wheel with the stick, the view on it with the look area, taken with the interaction button.
  {
    const Vec3 lying = BoxCentre(wheel);
    Vec3 towardCar = car->GetTransform()->Position() - lying;
    towardCar.y = 0;
    const Vec3 stand = lying + glm::normalize(towardCar) * 2.3f;
    ASSERT_NO_FATAL_FAILURE(WalkRound(CarLocal(stand), 0));
    ASSERT_TRUE(bot->WalkTo([stand] { return stand; }));
    bot->AimAt([this, wheel] { return BoxCentre(wheel); });
    ASSERT_TRUE(manager->IsFoundAny());
    ASSERT_TRUE(bot->TapInteract()) << "the interaction button shows while the wheel is in sight";
    ASSERT_EQ(handler->Current(), wheel);
    bot->TurnTo([this] { return bot->Eye()->Position() + bot->Eye()->Forward() * 10.0f; }, kCarryPitch);
  }
  // To its slot, and on.
  ASSERT_NO_FATAL_FAILURE(Bring([slot] { return BoxCentre(slot); }, kLeft));
  for (int i = 0; i < 120 && wheel->Target() != slot; ++i) game.Frames(1);
  game.Frames(10);
  ASSERT_EQ(wheel->Target(), slot) << "the wheel reaches its slot: wheel at " << Text(BoxCentre(wheel)) << ", slot at "
                                   << Text(BoxCentre(slot)) << ", player at " << Text(player->GetTransform()->Position())
                                   << ", held " << (handler->Current() == wheel);
  ASSERT_TRUE(bot->TapInteract());
  ASSERT_TRUE(wheel->IsPlaced());
  EXPECT_EQ(wheel->PlacedTo(), slot);
  EXPECT_TRUE(car->Conditions()->HasCondition(CarCondition::WheelFrontLeft));
  game.Frames(60);

  // Into the driver's seat: the driving panel takes the walking panel's place.
  ASSERT_TRUE(bot->WalkTo([this] { return CarPoint(Vec3(-1.9f, 0, -0.3f)); }));
  bot->AimAt([&] { return Trigger("Interior/DriverSeat/SeatTrigger"); });
  ASSERT_TRUE(bot->TapInteract());
  ASSERT_TRUE(player->IsInCar);
  ASSERT_EQ(PlayerInput::Instance()->CurrentCar(), car);
  EXPECT_TRUE(mobile->_carInput->ActiveInHierarchy());
  EXPECT_FALSE(mobile->_fpsInput->ActiveInHierarchy());

  // Parking brake on, ignition, brake off, each with the interaction button.
  bot->AimAt([&] { return Trigger("Interior/ParkingBrake"); });
  ASSERT_TRUE(bot->TapInteract());
  ASSERT_TRUE(car->Conditions()->IsBrake());
  bot->AimAt([&] { return Trigger("Interior/Ignition"); });
  EXPECT_TRUE(mobile->_interactionButton->GetGameObject()->ActiveInHierarchy());
  Shot("touch_in_car");
  ASSERT_TRUE(bot->TapInteract());
  ASSERT_TRUE(car->Conditions()->IsStarted());
  bot->AimAt([&] { return Trigger("Interior/ParkingBrake"); });
  ASSERT_TRUE(bot->TapInteract());
  ASSERT_FALSE(car->Conditions()->IsBrake()) << "released";

  // 500 m on the gas button, the lane kept by short presses of the steering buttons.
  {
    const Vec3 ahead = CarPoint(Vec3(0, 0.5f, 30));
    bot->AimAt([ahead] { return ahead; });
  }
  const Vec3 start = car->GetTransform()->Position();
  const float lane = start.z;
  const Vec2 gas = TouchBot::Centre(mobile->_gasButton.Get());
  bot->Touch(kGasFinger, gas, TouchPhase::Began);
  int frames = 0;
  Component* held = nullptr;  // the steering button under the steering finger
  for (; car->GetTransform()->Position().x - start.x < 500 && frames < 60 * 60; ++frames) {
    // Where the car will be 20 m on, against the lane (+z is left of it): the
    // button the other way is held until the car points back, as a thumb would.
    const float ahead = car->GetTransform()->Position().z - lane + 20.0f * car->GetTransform()->Forward().z;
    Component* button = ahead > 0.4f ? mobile->_rightButton.Get() : ahead < -0.4f ? mobile->_leftButton.Get() : nullptr;
    if (button != held) {
      if (held) bot->Touch(kSteerFinger, TouchBot::Centre(held), TouchPhase::Ended);
      if (button) bot->Touch(kSteerFinger, TouchBot::Centre(button), TouchPhase::Began);
      held = button;
    }
    game.Frames(1);
  }
  bot->Touch(kGasFinger, gas, TouchPhase::Ended);
  if (held) bot->Touch(kSteerFinger, TouchBot::Centre(held), TouchPhase::Ended);
  game.Frames(1);
  EXPECT_GE(car->GetTransform()->Position().x - start.x, 500.0f) << "stalled after " << frames << " frames";
  EXPECT_NEAR(car->GetTransform()->Position().z, lane, 2.5f) << "left the road";
  EXPECT_GT(glm::dot(car->GetTransform()->Up(), Vec3(0, 1, 0)), 0.95f);
  EXPECT_EQ(game.ProblemCount(), 0) << game.Problems();
}

}  // namespace
}  // namespace E2E

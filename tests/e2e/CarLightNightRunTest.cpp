// The starting car at night on the real content: its headlight parts lie by
// it and go on with the rest, the light switch on the dashboard lights both
// headlights and the red tail lamps, and the ignition brings up the dashboard
// backlight and the cabin light. The filler marker stays hidden until a fuel
// canister is handled.
//
// With RW_SHOTS_DIR set (under a display, e.g. xvfb-run) it draws the car from
// behind with its beams on the road and the seated view of the lit dashboard.

#include <cstdlib>
#include <memory>

#include "app/ShowcaseUi.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sky.h"
#include "engine/render/Window.h"
#include "game/input/PlayerInput.h"
#include "game/interaction/ClickableBase.h"
#include "game/interaction/InteractionInfoManager.h"
#include "game/vehicle/CarInteractable.h"
#include "game/vehicle/CarLightV2.h"
#include "game/vehicle/CarPartBase.h"
#include "game/vehicle/CarStartInteraction.h"
#include "game/vehicle/FuelIndicator.h"
#include "tests/e2e/PlayerBot.h"
#include "tests/e2e/ShotWindow.h"
#include "tests/support/AnalyticsLog.h"

namespace E2E {
namespace {

GameObject* Find(GameObject* root, const std::string& path) {
  Transform* t = root->GetTransform()->Find(path);
  return t ? t->GetGameObject() : nullptr;
}

class CarLightNightRun : public ::testing::Test {
 protected:
  void Shot(const std::string& name) { shots.Shot(game, name); }
  Vec3 CarPoint(const Vec3& local) const { return car->GetTransform()->TransformPoint(local); }
  GameObject* Part(const char* name) const {
    for (CarPartBase* p : FindObjectsOfType<CarPartBase>())
      if (p->GetGameObject()->Name() == name) return p->GetGameObject();
    return nullptr;
  }

  ShotWindow shots;  // before the runtime
  GameRun game;
  TestSupport::AnalyticsLog analytics;
  CarControllerV2* car = nullptr;
};

TEST_F(CarLightNightRun, TheSwitchLightsTheInstalledHeadlightsAndTheIgnitionTheDashboard) {
  game.Load(1);
  game.Frames(60);
  car = GameRun::StarterCar();
  ASSERT_NE(car, nullptr);
  GameObject* root = car->GetGameObject();
  GameObject* headL = Find(root, "Lights/Headlight L");
  GameObject* headR = Find(root, "Lights/Headlight R");
  GameObject* tailL = Find(root, "Lights/Tail Lamp L");
  GameObject* tailR = Find(root, "Lights/Tail Lamp R");
  GameObject* lightSwitch = Find(root, "Interior/Light Switch");
  GameObject* gauges = Find(root, "Interior/Gauge Cluster");
  GameObject* cabin = Find(root, "Interior/Cabin Light");
  GameObject* marker = Find(root, "FuelInput/Fuel Marker");
  ASSERT_TRUE(headL && headR && tailL && tailR && lightSwitch && gauges && cabin && marker);
  ASSERT_TRUE(Part("headlightLeft") && Part("headlightRight")) << "the headlights lie by the car";
  EXPECT_FALSE(headL->ActiveSelf() || headR->ActiveSelf() || tailL->ActiveSelf() || tailR->ActiveSelf());
  EXPECT_FALSE(marker->GetComponent<MeshRenderer>()->Enabled()) << "no canister in hand";
  EXPECT_FLOAT_EQ(cabin->GetComponent<Light>()->Intensity(), 0);

  ASSERT_TRUE(game.BuildStarterCar());
  EXPECT_TRUE(car->Conditions()->HasCondition(CarCondition::FrontLight1));
  EXPECT_TRUE(car->Conditions()->HasCondition(CarCondition::FrontLight2));
  game.runtime.Service<Sky>().TransitionTo(22, 0);

  // From the driver's seat: aim at the switch beside the key, read its prompt, press F.
  auto* clickable = lightSwitch->GetComponent<ClickableBase>();
  ASSERT_TRUE(clickable && lightSwitch->GetComponent<CarLightV2>());
  PlayerBot bot{game, FPSController::Instance()};
  car->GetGameObject()->GetComponentInChildren<CarInteractable>()->OnClick();
  game.Frames(30);
  bot.AimAt([&] { return lightSwitch->GetTransform()->Position(); });
  InteractionInfoManager* prompt = InteractionInfoManager::Instance();
  ASSERT_TRUE(prompt && prompt->Widget() && prompt->Widget()->Label());
  EXPECT_NE(prompt->Widget()->Label()->GetText().find("Headlights"), std::string::npos)
      << prompt->Widget()->Label()->GetText();
  bot.PressF();
  EXPECT_TRUE(headL->ActiveSelf() && headR->ActiveSelf() && tailL->ActiveSelf() && tailR->ActiveSelf());
  for (const char* name : {"headlightLeft", "headlightRight"}) {
    const Material& glass = Part(name)->GetComponentInChildren<MeshRenderer>()->GetMaterial(0);
    EXPECT_TRUE(glass.emission) << name;
    EXPECT_GT(glass.emissionColor.r, 1.0f) << name << " glows";
  }
  const Material& tailGlass = Find(root, "Body/Tail Light L")->GetComponent<MeshRenderer>()->GetMaterial(0);
  EXPECT_GT(tailGlass.emissionColor.r, 1.0f);
  EXPECT_LT(tailGlass.emissionColor.g, 0.2f) << "red";
  EXPECT_EQ(analytics.Count("lights on"), 1);

  car->GetGameObject()->GetComponentInChildren<CarStartInteraction>()->OnClick();
  EXPECT_TRUE(car->Conditions()->IsStarted());
  game.Frames(120);
  EXPECT_GT(cabin->GetComponent<Light>()->Intensity(), 0.5f);
  EXPECT_TRUE(gauges->GetComponent<MeshRenderer>()->GetMaterial(0).emission);
  EXPECT_EQ(game.ProblemCount(), 0) << game.Problems();

  if (shots.window) {
    bot.AimAt([this] { return CarPoint(Vec3(-0.4f, 0.2f, 10)); });
    Shot("car_night_seat");
    PlayerInput::Instance()->SetSeat(nullptr);
    game.Frames(30);
    ASSERT_TRUE(bot.WalkTo([this] { return CarPoint(Vec3(-1.2f, 0, -7.5f)); }));
    bot.AimAt([this] { return CarPoint(Vec3(1.3f, 0.6f, 16)); });  // past the seat: no prompt in the view
    Shot("car_night");
  }
}

}  // namespace
}  // namespace E2E

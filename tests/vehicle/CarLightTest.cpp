// The car's lamps behind the dashboard switch, the flickering dashboard and
// cabin lights on the ignition, and the filler marker shown while a fuel
// canister is handled.

#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "game/interaction/ClickableBase.h"
#include "game/items/FuelContainer.h"
#include "game/vehicle/CarInteriorLogic.h"
#include "game/vehicle/CarLightV2.h"
#include "game/vehicle/CarPartBase.h"
#include "game/vehicle/CarPartPlacement.h"
#include "game/vehicle/CarStartInteraction.h"
#include "game/vehicle/FuelIndicator.h"
#include "tests/interaction/InteractionFixture.h"
#include "tests/vehicle/VehicleFixture.h"

namespace VehicleTests {
namespace {

// Reaches a component's reflected field by its registered name, so a test can wire fields it has
// no direct access to. The result is a reference into the live component, so assigning to it
// changes the component itself. The name must be registered and T must match the field's type,
// because the looked-up field is dereferenced unchecked.
template <class T, class C>
T& FieldOf(C* component, const char* name) {
  return *component->GetType().FindField(name)->template As<T>(component->GetType().FieldOwner(component));
}

// Head and tail lamps get different colours, so a check on one kind of glass cannot pass with the
// other's setting.
const Color kWhite{1.4f, 1.3f, 1.0f, 1};
const Color kRed{1.2f, 0.05f, 0.02f, 1};
const Color kBlack{0, 0, 0, 1};

GameObject* Child(GameObject* parent, const std::string& name) {
  GameObject* go = GameObject::Create(name);
  go->GetTransform()->SetParent(parent->GetTransform(), false);
  return go;
}

// A renderer whose glass is its second material (the first is the chrome rim).
MeshRenderer* LampRenderer(GameObject* go) {
  // The order of the two materials matters: the lamp entries in LightRig name the glass by index
  // 1, and index 0 must stay unlit.
  auto* r = go->AddComponent<MeshRenderer>();
  r->AddMaterial(Material("Rim", Color(0.8f)));
  r->AddMaterial(Material("Glass", Color(1, 1, 0.9f, 1)));
  return r;
}

// A car with two headlight slots, a tail light on each side of its body and
// the light switch (a toggle clickable carrying the lights) on its dashboard.
struct LightRig {
  TestSupport::World w;
  AnalyticsLog analytics;
  LogCapture log;
  Car car;
  GameObject* headL = nullptr;
  GameObject* headR = nullptr;
  GameObject* tailL = nullptr;
  GameObject* tailR = nullptr;
  MeshRenderer* tailGlassL = nullptr;
  MeshRenderer* tailGlassR = nullptr;
  ClickableToggleActive* lightSwitch = nullptr;
  CarLightV2* lights = nullptr;

  // With tailLightSources false the tail light objects stay null while their glass renderers are
  // still built, which lets a test see what happens to glass that has no light behind it.
  explicit LightRig(bool tailLightSources = true) {
    MakeRegistry();
    GameObject::Create("Analytics")->AddComponent<AnalyticsIntegration>();
    car = MakeCar();
    for (auto [name, condition] : {std::pair{"headlightLeft", CarCondition::FrontLight1},
                                   std::pair{"headlightRight", CarCondition::FrontLight2}}) {
      // The slot's ID is the string that Install gives to a part, and its condition is what the
      // installed part provides to the car.
      auto* slot = Child(car.root, name)->AddComponent<CarPlacementV2>();
      slot->ID = name;
      slot->IsCondition = true;
      slot->Condition = condition;
    }
    headL = Child(car.root, "Headlight L");
    headR = Child(car.root, "Headlight R");
    tailL = tailLightSources ? Child(car.root, "Tail L") : nullptr;
    tailR = tailLightSources ? Child(car.root, "Tail R") : nullptr;
    for (GameObject* l : {headL, headR, tailL, tailR})
      if (l) l->AddComponent<Light>();
    tailGlassL = LampRenderer(Child(car.root, "Tail Glass L"));
    tailGlassR = LampRenderer(Child(car.root, "Tail Glass R"));

    GameObject* sw = Child(car.root, "Light Switch");
    // The switch stays inactive until its target and all four lamp entries are filled in, so its
    // components first become active with complete wiring.
    sw->SetActive(false);
    GameObject* indicator = Child(sw, "Indicator");
    indicator->SetActive(false);
    lightSwitch = sw->AddComponent<ClickableToggleActive>();
    FieldOf<Ref<GameObject>>(lightSwitch, "_target") = indicator;
    lights = sw->AddComponent<CarLightV2>();
    auto& left = FieldOf<CarLightComponent>(lights, "_left");
    auto& right = FieldOf<CarLightComponent>(lights, "_right");
    // A headlight entry has no renderer of its own, since its glass arrives with the installed
    // part. The 1 is the material index of that glass.
    left = {headL, nullptr, 1, kWhite};
    right = {headR, nullptr, 1, kWhite};
    // Tail lamps belong to the body, so their glass renderers are wired here once and need no
    // part.
    FieldOf<CarLightComponentNonPart>(lights, "_backLeft") = {tailL, tailGlassL, 1, kRed};
    FieldOf<CarLightComponentNonPart>(lights, "_backRight") = {tailR, tailGlassR, 1, kRed};
    sw->SetActive(true);
  }

  // A loose headlight part installed on its slot, as the part handler does.
  CarPartBase* Install(const char* slotId) {
    GameObject* go = GameObject::Create(slotId);
    // The part is set up while inactive, as its IDs must be in place before it wakes and before
    // Place looks for the slot.
    go->SetActive(false);
    go->AddComponent<Rigidbody>();
    LampRenderer(go);
    auto* part = go->AddComponent<CarPartBase>();
    part->ID = slotId;
    part->AttachedID = slotId;
    go->SetActive(true);
    part->Place(true);
    // This is an EXPECT because gtest's fatal assertions only work in functions returning void. A
    // failed placement is reported here and the test carries on.
    EXPECT_TRUE(part->IsPlaced());
    return part;
  }
  static Material& Glass(CarPartBase* part) {
    return part->GetGameObject()->GetComponent<MeshRenderer>()->GetMaterial(1);
  }
  // Lamps are switched through their game object's own active flag, not through the Light
  // component.
  bool On(GameObject* light) const { return light->ActiveSelf(); }
};

TEST(CarLightTest, TheSwitchLightsTheTailsAndOnlyTheHeadlightsWhosePartIsInstalled) {
  LightRig rig;
  EXPECT_FALSE(rig.On(rig.headL) || rig.On(rig.headR) || rig.On(rig.tailL) || rig.On(rig.tailR))
      << "the switch starts off and puts every lamp out";
  CarPartBase* left = rig.Install("headlightLeft");
  EXPECT_FALSE(rig.On(rig.headL)) << "installing a part does not switch the lights on";
  // The glass was created as (1, 1, 0.9) and is black now, so installing a part applies the
  // current off state to it.
  EXPECT_EQ(LightRig::Glass(left).color, kBlack);

  rig.lightSwitch->Click();
  EXPECT_TRUE(rig.lights->LightState());
  EXPECT_TRUE(rig.On(rig.headL));
  EXPECT_FALSE(rig.On(rig.headR)) << "no part provides the right headlight";
  EXPECT_TRUE(rig.On(rig.tailL) && rig.On(rig.tailR));
  const Material& glass = LightRig::Glass(left);
  EXPECT_TRUE(glass.emission);
  EXPECT_EQ(glass.color, kWhite);
  EXPECT_EQ(glass.emissionColor, kWhite);
  const Material& rim = left->GetGameObject()->GetComponent<MeshRenderer>()->GetMaterial(0);
  EXPECT_FALSE(rim.emission) << "only the listed material is the glass";
  for (MeshRenderer* tail : {rig.tailGlassL, rig.tailGlassR}) {
    EXPECT_EQ(tail->GetMaterial(1).emissionColor, kRed);
    EXPECT_EQ(tail->GetMaterial(1).color, kRed);
  }
  EXPECT_EQ(rig.analytics.Count("lights on"), 1);
  // Putting the lamps out at startup and installing a part while off must not count as switching
  // off, so the count is still zero.
  EXPECT_EQ(rig.analytics.Count("lights off"), 0);

  rig.lightSwitch->Click();
  EXPECT_FALSE(rig.On(rig.headL) || rig.On(rig.tailL) || rig.On(rig.tailR));
  EXPECT_EQ(LightRig::Glass(left).emissionColor, kBlack);
  EXPECT_TRUE(LightRig::Glass(left).emission) << "dark glass keeps the keyword and shows black";
  EXPECT_EQ(rig.tailGlassL->GetMaterial(1).emissionColor, kBlack);
  EXPECT_EQ(rig.analytics.Count("lights on"), 1);
  EXPECT_EQ(rig.analytics.Count("lights off"), 1);
}

TEST(CarLightTest, InstallingOrRemovingAHeadlightPartWhileOnActsAtOnceWithoutAReport) {
  LightRig rig;
  CarPartBase* left = rig.Install("headlightLeft");
  rig.lightSwitch->Click();
  ASSERT_TRUE(rig.On(rig.headL));

  // The switch stays on from here to the end, so each change below comes from a part being freed
  // or placed.
  left->Free();
  EXPECT_FALSE(rig.On(rig.headL)) << "the left light goes out with its part";
  EXPECT_TRUE(rig.On(rig.tailL) && rig.On(rig.tailR));
  EXPECT_EQ(LightRig::Glass(left).emissionColor, kWhite) << "the loose part's glass stays as last set";

  CarPartBase* right = rig.Install("headlightRight");
  EXPECT_TRUE(rig.On(rig.headR));
  EXPECT_EQ(LightRig::Glass(right).emissionColor, kWhite);
  EXPECT_EQ(rig.analytics.Count("lights on"), 1) << "only the switch reports";
  EXPECT_EQ(rig.analytics.Count("lights off"), 0);
}

TEST(CarLightTest, ATailLightWithoutALightSourceIsLeftAloneAndABadGlassIndexIsReported) {
  LightRig rig(false);
  // The part's renderer has two materials, so the valid indices are 0 and 1 and 7 is out of range.
  FieldOf<CarLightComponent>(rig.lights, "_left").MaterialIndex = 7;
  CarPartBase* left = rig.Install("headlightLeft");
  rig.lightSwitch->Click();
  EXPECT_TRUE(rig.On(rig.headL)) << "the lamp still shines without its glass";
  EXPECT_EQ(LightRig::Glass(left).color, Color(1, 1, 0.9f, 1));
  // At least one warning is asked for, not an exact number, so the test does not depend on how
  // often the lamps are refreshed.
  EXPECT_GE(rig.log.Count(LogLevel::Warning, "[CarLightV2] headlightLeft has no material 7 for its lamp glass"), 1);
  // Both tail entries do have a glass renderer, yet it keeps its initial look: without a light
  // source the whole entry is skipped.
  for (MeshRenderer* tail : {rig.tailGlassL, rig.tailGlassR}) {
    EXPECT_FALSE(tail->GetMaterial(1).emission);
    EXPECT_EQ(tail->GetMaterial(1).color, Color(1, 1, 0.9f, 1));
  }
}

// The dashboard with two backlit materials, one cabin light, and the ignition.
struct InteriorRig {
  TestSupport::World w;
  LogCapture log;
  Car car;
  CarStartInteraction* ignition = nullptr;
  MeshRenderer* dash = nullptr;
  Light* cabin = nullptr;
  CarInteriorLogic* interior = nullptr;
  const Color glow{2, 1.5f, 0.5f, 1};

  // The engine is the only condition the car is given, so the fuel amount decides whether the
  // ignition can start it: 0 leaves it off, 10 lets it run.
  explicit InteriorRig(float fuel) {
    MakeRegistry();
    car = MakeCar({.conditions = {CarCondition::Engine}, .fuel = fuel});
    ignition = Child(car.root, "Ignition")->AddComponent<CarStartInteraction>();
    GameObject* go = Child(car.root, "Interior");
    go->SetActive(false);
    dash = go->AddComponent<MeshRenderer>();
    for (const char* name : {"Panel", "Gauges", "Signs"}) dash->AddMaterial(Material(name));
    cabin = Child(go, "Cabin Light")->AddComponent<Light>();
    // Set before the interior object is activated, because this is the level the tests expect back
    // when the lights are fully lit.
    cabin->SetIntensity(0.8f);
    interior = go->AddComponent<CarInteriorLogic>();
    FieldOf<Ref<MeshRenderer>>(interior, "_carRenderer") = dash;
    // Of the materials 0 to 2, only Gauges and Signs are backlit. Panel is left out to show that
    // unlisted ones are untouched.
    FieldOf<std::vector<int32_t>>(interior, "_salonBackLightMats") = {1, 2};
    FieldOf<Color>(interior, "_signsEmissionColor") = glow;
    FieldOf<std::vector<Ref<Light>>>(interior, "_lights") = {cabin};
    go->SetActive(true);
  }
};

TEST(CarLightInteriorTest, TheIgnitionFlickersTheDashboardForTheStartTimeThenSettlesOnTheEngineState) {
  struct Case {
    const char* name;
    float fuel;
    bool lit;
  };
  for (const Case& c : {Case{"dry tank: the engine stays off", 0, false}, Case{"fuel: the engine runs", 10, true}}) {
    SCOPED_TRACE(c.name);
    InteriorRig rig(c.fuel);
    EXPECT_FLOAT_EQ(rig.cabin->Intensity(), 0) << "dark until the ignition is used";
    EXPECT_FALSE(rig.dash->GetMaterial(1).emission);

    rig.ignition->OnClick();
    EXPECT_EQ(rig.car.conditions->IsStarted(), c.lit);
    std::vector<float> levels;
    // The level is recorded before each frame, so the number of entries equals the frames the
    // flicker lasted. The cap of 100 frames keeps an endless flicker from hanging the test.
    for (int i = 0; i < 100 && rig.interior->IsAnimating(); ++i) {  // 1 s at 50 frames a second
      levels.push_back(rig.interior->DebugValue());
      rig.w.Frames(1);
    }
    EXPECT_FALSE(rig.interior->IsAnimating());
    EXPECT_GE(levels.size(), 48u) << "the flicker lasts about the start time";
    EXPECT_LE(levels.size(), 52u);
    // A level strictly between the two ends is required, so a plain jump from dark to lit would
    // fail.
    EXPECT_TRUE(std::any_of(levels.begin(), levels.end(), [](float v) { return v > 0.05f && v < 0.95f; }))
        << "it flickers between dark and lit";

    EXPECT_FLOAT_EQ(rig.interior->DebugValue(), c.lit ? 1 : 0);
    EXPECT_FLOAT_EQ(rig.cabin->Intensity(), c.lit ? 0.8f : 0);
    for (int i : {1, 2}) {
      EXPECT_EQ(rig.dash->GetMaterial(i).emission, c.lit);
      EXPECT_EQ(rig.dash->GetMaterial(i).emissionColor, c.lit ? rig.glow : kBlack);
    }
    EXPECT_FALSE(rig.dash->GetMaterial(0).emission) << "unlisted materials are not backlit";
  }
}

TEST(CarLightInteriorTest, AnotherIgnitionUseRestartsTheFlickerAndStoppingTheEngineEndsDark) {
  InteriorRig rig(10);
  rig.ignition->OnClick();
  // A flicker lasts about 50 frames, so 60 let it finish and settle.
  rig.w.Frames(60);
  ASSERT_FLOAT_EQ(rig.cabin->Intensity(), 0.8f);
  rig.ignition->OnClick();  // stops the engine
  ASSERT_FALSE(rig.car.conditions->IsStarted());
  rig.w.Frames(30);
  rig.ignition->OnClick();  // starts it again halfway: a fresh flicker, one at a time
  // By now 65 frames have passed since the stopping click but only 35 since the restart. The older
  // flicker would be over, so one still running must be the new one.
  rig.w.Frames(35);
  EXPECT_TRUE(rig.interior->IsAnimating()) << "the second flicker runs its own full length";
  rig.ignition->OnClick();
  rig.w.Frames(60);
  EXPECT_FALSE(rig.interior->IsAnimating());
  EXPECT_FLOAT_EQ(rig.cabin->Intensity(), 0);
  EXPECT_FALSE(rig.dash->GetMaterial(2).emission);
}

TEST(CarLightInteriorTest, ABadBacklightIndexIsCaughtAndTheLightsKeepTheirIntensity) {
  InteriorRig rig(10);
  // Called directly to bring the cabin light to its full 0.8 without the ignition.
  rig.interior->UpdateColor(1);
  ASSERT_FLOAT_EQ(rig.cabin->Intensity(), 0.8f);
  // The renderer has three materials, so index 3 is one past the last, while index 1 is still
  // valid.
  FieldOf<std::vector<int32_t>>(rig.interior, "_salonBackLightMats") = {1, 3};
  rig.interior->UpdateColor(0.25f);
  EXPECT_EQ(rig.log.Count(LogLevel::Error, "Error updating car interior color"), 1);
  // The level asked for was 0.25, so an unchanged 0.8 shows that a failed update never gets as far
  // as the lights.
  EXPECT_FLOAT_EQ(rig.cabin->Intensity(), 0.8f);
  // The ignition's flicker goes through the same failure every frame and never stops the game.
  rig.ignition->OnClick();
  rig.w.Frames(60);
  // The bound sits well below the roughly 50 frames of a flicker, so it proves repeated failures
  // without fixing their number. The flicker must still come to its end.
  EXPECT_GT(rig.log.Count(LogLevel::Error, "Error updating car interior color"), 20);
  EXPECT_FALSE(rig.interior->IsAnimating());
}

TEST(CarLightFuelMarkerTest, HandlingAFuelCanisterShowsEveryCarsMarkerAndPuttingItDownHidesThem) {
  InteractionTests::InteractionWorld s;
  MakeRegistry();
  std::vector<MeshRenderer*> markers;
  // Two cars on opposite sides show that the markers react to the canister being handled, not to
  // one particular car. The Car handle goes out of scope each round, but the renderers collected
  // here stay in the world.
  for (float x : {-20.0f, 20.0f}) {
    Car car = MakeCar({.position = Vec3(x, 0, 30)});
    GameObject* marker = Child(car.root, "Fuel Marker");
    markers.push_back(marker->AddComponent<MeshRenderer>());
    marker->AddComponent<FuelIndicator>();
  }
  // Counts the enabled renderers afresh on each call, as a marker is hidden by disabling its
  // renderer and not its object.
  auto shown = [&] {
    return std::count_if(markers.begin(), markers.end(), [](MeshRenderer* r) { return r->Enabled(); });
  };
  s.Frames(2);
  EXPECT_EQ(shown(), 0);

  GameObject* crate = s.Box("crate", 2.5f);
  // Without gravity the box stays at the spot in front of the player where the key press can reach
  // it.
  crate->AddComponent<Rigidbody>()->SetUseGravity(false);
  crate->AddComponent<HoldableObject>();
  s.Frames(2);
  s.PressF();
  s.Frame();  // the manager reports the new state on the frame after the take
  ASSERT_TRUE(s.manager->IsHandling());
  EXPECT_EQ(shown(), 0) << "any other carried object leaves the markers hidden";
  s.PressF();
  // The canister is put at the same distance next, so the crate is removed to keep it from being
  // picked up instead.
  Destroy(crate);
  s.Frames(2);

  GameObject* can = s.Box("canister", 2.5f);
  can->AddComponent<Rigidbody>()->SetUseGravity(false);
  can->AddComponent<FuelContainer>();
  s.Frames(2);
  s.PressF();
  s.Frame();  // the manager reports the new state on the frame after the take
  ASSERT_TRUE(s.manager->IsHandling());
  EXPECT_EQ(shown(), 2);
  s.PressF();  // put down
  // Checked both before and after the next frame: the markers are already hidden when the key
  // press returns, and they stay hidden once the manager reports the empty hand.
  EXPECT_EQ(shown(), 0);
  s.Frame();
  EXPECT_FALSE(s.manager->IsHandling());
  EXPECT_EQ(shown(), 0);
}

}  // namespace
}  // namespace VehicleTests

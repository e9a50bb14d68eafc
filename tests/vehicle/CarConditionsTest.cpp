// Car conditions: installed parts, fuel burn, ignition, parking brake and the wheel-count report.

#include "game/vehicle/CarBrakeInteraction.h"
#include "game/vehicle/CarStartInteraction.h"
#include "tests/vehicle/VehicleFixture.h"

namespace VehicleTests {
namespace {

// Holds the world, the analytics log and the controls of the car made last. GoogleTest builds a
// new fixture for each test, so nothing carries over between tests, but the cases looped inside
// one test do share it.
class CarConditionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeRegistry();
    GameObject::Create("Analytics")->AddComponent<AnalyticsIntegration>();
  }
  // A car with its ignition and lever under it.
  Car MakeCarWithControls(const CarOptions& o) {
    // The controls find their car through the parent chain, so both must hang under its root;
    // without that a click does nothing. Each call overwrites ignition and brake, which then
    // belong to the newest car.
    Car c = MakeCar(o);
    GameObject* key = GameObject::Create("Key");
    key->GetTransform()->SetParent(c.root->GetTransform(), false);
    ignition = key->AddComponent<CarStartInteraction>();
    GameObject* lever = GameObject::Create("Lever");
    lever->GetTransform()->SetParent(c.root->GetTransform(), false);
    brake = lever->AddComponent<CarBrakeInteraction>();
    return c;
  }
  // Every notification of the conditions, in order.
  void Watch(CarConditionsV2* c) {
    // Both notifications go into one list so that their order relative to each other can be
    // checked. Call this after the preparing steps, or their notifications are recorded too.
    c->OnStartedChanged.Add([this](bool s) { events.push_back(s ? "started(true)" : "started(false)"); });
    c->OnChanged.Add([this](CarConditionsV2*) { events.push_back("changed"); });
  }

  // Declared first, so the world exists before the log and is destroyed after it.
  TestSupport::World w;
  AnalyticsLog analytics;
  CarStartInteraction* ignition = nullptr;
  CarBrakeInteraction* brake = nullptr;
  std::vector<std::string> events;
};

TEST_F(CarConditionsTest, ConditionsChangeOnlyWhenTheyDifferAndRememberTheirPart) {
  Car car = MakeCar();
  CarConditionsV2* c = car.conditions;
  Watch(c);
  GameObject* part = GameObject::Create("Engine part");
  c->SetCondition(CarCondition::Engine, part->GetTransform());
  c->SetCondition(CarCondition::Engine, nullptr);  // held: ignored, the first part stays
  EXPECT_EQ(c->TryGetPart(CarCondition::Engine), part->GetTransform());
  EXPECT_EQ(c->TryGetPart(CarCondition::FrontLight1), nullptr);
  c->ResetCondition(CarCondition::FrontLight1);  // absent: ignored
  c->ResetCondition(CarCondition::Engine);
  EXPECT_FALSE(c->HasCondition(CarCondition::Engine));
  EXPECT_EQ(c->TryGetPart(CarCondition::Engine), nullptr);
  // Of the two sets and two resets, only the first set and the last reset changed something, so
  // there are two notifications.
  EXPECT_EQ(events, (std::vector<std::string>{"changed", "changed"}));
}

struct IgnitionCase {
  const char* name;
  bool engine;
  float fuel;
  bool startsRunning;
};

// The fuel must be strictly above 0.1: exactly 0.1 doesn't start, 0.2 does, and a full tank is no
// help without an engine.
TEST_F(CarConditionsTest, IgnitionStartsOnlyWithAnEngineAndMoreThanTheReserve) {
  const IgnitionCase cases[] = {
      {"reserve exactly", true, 0.1f, false},
      {"just above", true, 0.2f, true},
      {"no engine", false, 60, false},
  };
  for (const IgnitionCase& k : cases) {
    SCOPED_TRACE(k.name);
    // The log outlives a single case, while the counts below are meant per case.
    analytics.events.clear();
    std::vector<CarCondition> conds;
    if (k.engine) conds.push_back(CarCondition::Engine);
    Car car = MakeCarWithControls({.conditions = conds, .fuel = k.fuel});
    std::vector<bool> interact, start;
    ignition->OnInteract.Add([&](bool v) { interact.push_back(v); });
    ignition->OnStart.Add([&](bool v) { start.push_back(v); });

    ignition->Click();
    EXPECT_EQ(car.conditions->IsStarted(), k.startsRunning);
    EXPECT_EQ(interact, std::vector<bool>{false});  // the state before the click
    // OnStart reports the outcome of an attempt, so a failed start raises it too, with false.
    // Analytics counts successful starts only.
    EXPECT_EQ(start, std::vector<bool>{k.startsRunning});
    EXPECT_EQ(analytics.Count("car started"), k.startsRunning ? 1 : 0);

    if (k.startsRunning) {  // a second click stops it; no start report for a running engine
      ignition->Click();
      EXPECT_FALSE(car.conditions->IsStarted());
      EXPECT_EQ(interact, (std::vector<bool>{false, true}));
      EXPECT_EQ(start.size(), 1u);
      EXPECT_EQ(analytics.Count("car started"), 1);
    }
  }
}

TEST_F(CarConditionsTest, ControlsWithoutACarDoNothing) {
  GameObject* loose = GameObject::Create("Loose key");
  auto* key = loose->AddComponent<CarStartInteraction>();
  auto* lever = loose->AddComponent<CarBrakeInteraction>();
  // One counter serves all three events, so a single stray notification from either control fails
  // the test.
  int raised = 0;
  key->OnInteract.Add([&](bool) { ++raised; });
  key->OnStart.Add([&](bool) { ++raised; });
  lever->OnInteract.Add([&](bool) { ++raised; });
  key->Click();
  lever->Click();
  EXPECT_EQ(raised, 0);
}

TEST_F(CarConditionsTest, ParkingBrakeLeverFlipsAndReportsTheNewState) {
  Car car = MakeCarWithControls({});
  Watch(car.conditions);
  std::vector<bool> reported;
  brake->OnInteract.Add([&](bool v) { reported.push_back(v); });
  brake->Click();
  brake->Click();
  // The lever reports the state after the flip, whereas the ignition's OnInteract gives the state
  // before it.
  EXPECT_EQ(reported, (std::vector<bool>{true, false}));
  EXPECT_EQ(events, (std::vector<std::string>{"changed", "changed"}));
  car.conditions->SetIsBrake(false);  // unchanged: silent
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(CarConditionsTest, RunningEngineBurnsTheTankDownAndStopsAtTheReserve) {
  Car car = MakeCar({.conditions = {CarCondition::Engine}, .fuel = 0.2f});
  // With both rates equal, the burn is 2 per second whichever of them applies.
  car.conditions->SetFuelRates(2, 2);  // the driving rate, without a body to move
  // Started before Watch, so the list below holds only what the stop raises.
  car.conditions->SetIsStarted(true);
  Watch(car.conditions);
  int frames = 0;
  // The frame limit ends the loop if the engine never stops, so the test fails instead of hanging.
  while (car.conditions->IsStarted() && frames < 50) {
    w.Frames(1, 0.02f);
    ++frames;
  }
  EXPECT_FALSE(car.conditions->IsStarted());
  // A frame burns 2 * 0.02 = 0.04, so the fuel goes 0.16, 0.12, 0.08 and falls below the reserve
  // in the third frame.
  EXPECT_LE(frames, 5);  // 0.2 at 2 per second: about 0.05 s of running, then the stop
  EXPECT_LE(car.conditions->Fuel, 0.1f);
  EXPECT_GE(car.conditions->Fuel, 0.0f);
  // Burning fuel raises no notification of its own; the stop raises the started event first and
  // the general one after it.
  EXPECT_EQ(events, (std::vector<std::string>{"started(false)", "changed"}));
}

TEST_F(CarConditionsTest, RemovingTheEngineStopsItInTheNextFrame) {
  Car car = MakeCar({.conditions = {CarCondition::Engine}, .fuel = 30});
  car.conditions->SetIsStarted(true);
  Watch(car.conditions);
  car.conditions->ResetCondition(CarCondition::Engine);
  // Removing the part notifies at once but leaves the engine running, since the engine requirement
  // is checked again in the frame update. Code reacting to that first "changed" can therefore
  // still see a started car without an engine.
  EXPECT_TRUE(car.conditions->IsStarted());
  w.Frames(1);
  EXPECT_FALSE(car.conditions->IsStarted());
  EXPECT_EQ(events, (std::vector<std::string>{"changed", "started(false)", "changed"}));
}

TEST_F(CarConditionsTest, AnOverfullTankIsClampedOnlyByTheFirstBurn) {
  Car car = MakeCar({.conditions = {CarCondition::Engine}, .fuel = 0});
  // Fuel is a plain field, so writing it neither limits the value nor notifies. While the engine
  // is off, frames leave it alone.
  car.conditions->Fuel = 80;  // poured in directly
  w.Frames(3);
  EXPECT_EQ(car.conditions->Fuel, 80);
  car.conditions->SetIsStarted(true);
  w.Frames(1);
  // Exactly 60 shows that the burn comes off first and the result is then limited; the other order
  // would leave a little less than 60.
  EXPECT_EQ(car.conditions->Fuel, 60);
}

TEST_F(CarConditionsTest, AllWheelsInstalledIsReportedWhenTheFourthGoesOnAfterAnInstallation) {
  Car car = MakeCar();
  CarConditionsV2* c = car.conditions;
  // SetCondition alone reports nothing about wheels. UpdateState compares the current wheel count
  // with the one it recorded last time, so both calls are needed, in this order.
  auto install = [c](CarCondition k) {
    c->SetCondition(k);
    c->UpdateState();  // as the part does after placing itself
  };
  install(CarCondition::WheelFrontLeft);
  install(CarCondition::WheelFrontRight);
  install(CarCondition::WheelBackLeft);
  EXPECT_EQ(analytics.Count("all wheels installed"), 0);
  install(CarCondition::WheelBackRight);
  EXPECT_EQ(analytics.Count("all wheels installed"), 1);

  // The recorded count is still four, because no UpdateState ran while the wheel was off. Putting
  // it back goes from four to four, which is no new completion.
  c->ResetCondition(CarCondition::WheelBackRight);  // removal is not looked at
  install(CarCondition::WheelBackRight);
  EXPECT_EQ(analytics.Count("all wheels installed"), 1);

  // This time UpdateState runs with the wheel off and records three, so the next installation is a
  // rise from three to four and is reported again. Over the whole test the recorded counts are 1,
  // 2, 3, 4, 4, 3, 4, with a report at each step from 3 to 4.
  c->ResetCondition(CarCondition::WheelBackRight);
  c->UpdateState();  // a door installed meanwhile records three wheels
  install(CarCondition::WheelBackRight);
  EXPECT_EQ(analytics.Count("all wheels installed"), 2);
}

}  // namespace
}  // namespace VehicleTests

// The real game scene on a fresh installation: a new player meets the
// build-the-car checklist and builds the car by hand (keys and mouse: each
// part taken with F, carried to its slot and installed with F); at every step
// exactly that step's loose parts and empty slot markers glow. With the tank
// short of the target the ignition glows; starting the engine from the seat
// ends the checklist and the car drives off. A second start on the same data
// folder shows no tutorial at all.

#include <filesystem>
#include <string>

#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "game/platform/DunePluginAndroid.h"
#include "game/session/SaveManager.h"
#include "game/tutorial/EngineStartTutorial.h"
#include "game/tutorial/OutlineTutorial.h"
#include "game/tutorial/TutorialBase.h"
#include "game/tutorial/TutorialHighlightPlacement.h"
#include "game/vehicle/CarPartBase.h"
#include "game/vehicle/CarPartPlacement.h"
#include "game/vehicle/CarPartsState.h"
#include "tests/e2e/CarBuilder.h"

namespace E2E {
namespace {

using Rustwind::Tutorial::TutorialBase;
using Rustwind::Tutorial::TutorialStep;

bool Shown(const OutlineTutorial* o) {
  auto* go = o->GetGameObject();
  if (auto* r = go->GetComponent<MeshRenderer>()) return r->Enabled();
  for (MeshRenderer* r : go->GetComponentsInChildren<MeshRenderer>(true))
    if (r->Enabled()) return true;
  return false;
}
// Glowing: an enabled outline on a visible object.
bool Glows(const OutlineTutorial* o) {
  auto* outline = o->GetGameObject()->GetComponent<Outline>();
  return outline && outline->Enabled() && Shown(o);
}

struct TutorialRun {
  GameRun game;
  CarControllerV2* car = nullptr;
  TutorialBase* tutorial = nullptr;

  // The game scene as the main menu opens it: a new game, or the saved one continued.
  void Start(bool continued = false) {
    game.Load(0);
    if (continued) SaveManager::Instance()->LoadCont();
    else SaveManager::Instance()->LoadNewGame();
    game.Frames(60);
    car = GameRun::StarterCar();
    auto all = FindObjectsOfType<TutorialBase>({.includeInactive = true});
    ASSERT_EQ(all.size(), 1u);
    tutorial = all.front();
    ASSERT_NE(car, nullptr);
  }
  // The slot a marker stands on: the nearest (a wheel slot rides its wheel's suspension).
  CarPlacementV2* SlotAt(const OutlineTutorial* marker) const {
    CarPlacementV2* best = nullptr;
    float nearest = 0.3f;
    for (CarPlacementV2* s : car->GetGameObject()->GetComponentsInChildren<CarPlacementV2>(true))
      if (float d = glm::distance(s->GetTransform()->Position(), marker->GetTransform()->Position()); d < nearest) {
        nearest = d;
        best = s;
      }
    return best;
  }
  // At this step: its loose parts and the markers of its empty slots glow, nothing else does.
  void ExpectHighlights(TutorialStep step) {
    int glowing = 0;
    for (OutlineTutorial* o : FindObjectsOfType<OutlineTutorial>()) {
      const std::string name = o->GetGameObject()->Name();
      bool want = o->MyStep == step;
      if (auto* part = o->GetComponent<CarPartBase>()) want = want && !part->IsPlaced();
      if (o->GetComponent<TutorialHighlightPlacement>()) {
        CarPlacementV2* slot = SlotAt(o);
        ASSERT_NE(slot, nullptr) << name << " stands on no slot";
        want = want && !slot->IsPlaced();
      }
      EXPECT_EQ(Glows(o), want) << name << " at step " << static_cast<int>(step);
      glowing += Glows(o) ? 1 : 0;
    }
    EXPECT_GT(glowing, 0) << "something glows at step " << static_cast<int>(step);
  }
  // Brings a loose part into its slot as a carry does (held there for a few
  // steps, so it touches the slot and the marker) and installs it.
  void Install(CarPartBase* part, CarPlacementV2* slot) {
    Rigidbody* body = part->GetBody();
    ASSERT_NE(body, nullptr);
    for (int i = 0; i < 20 && part->Target() != slot; ++i) {
      body->SetPosition(slot->GetTransform()->Position());
      body->SetRotation(slot->GetTransform()->Rotation());
      body->SetVelocity(Vec3(0));
      game.Frames(1);
    }
    ASSERT_EQ(part->Target(), slot) << part->ID;
    part->Place(true);
    ASSERT_TRUE(part->IsPlaced()) << part->ID;
    game.Frames(3);
  }
  // Installs every loose part of the step on a free matching slot.
  void InstallStep(TutorialStep step) {
    for (OutlineTutorial* o : FindObjectsOfType<OutlineTutorial>()) {
      auto* part = o->GetComponent<CarPartBase>();
      if (!part || part->IsPlaced() || o->MyStep != step) continue;
      CarPlacementV2* free = nullptr;
      for (CarPlacementV2* s : car->GetGameObject()->GetComponentsInChildren<CarPlacementV2>())
        if (!free && !s->IsPlaced() && part->Matches(*s)) free = s;
      ASSERT_NE(free, nullptr) << part->ID;
      ASSERT_NO_FATAL_FAILURE(Install(part, free));
      ExpectHighlights(tutorial->CurrentStep());
    }
  }
  std::string Label() const {
    auto* text = tutorial->GetGameObject()->GetComponentInChildren<UI::Text>(true);
    return text ? text->GetText() : "";
  }
};

TEST(TutorialRun, ANewPlayerFollowsTheChecklistToTheRoadAndIsNotShownItAgain) {
  Settings::DeleteKey(TutorialBase::TutorialKey);
  {
    TutorialRun run;
    ASSERT_NO_FATAL_FAILURE(run.Start());
    ASSERT_TRUE(run.tutorial->GetGameObject()->ActiveInHierarchy());
    EXPECT_EQ(run.Label(),
              "<color=green>Build the car</color>\nPlace wheels 0/4\nPlace Doors  0/4\nPlace Engine0/1\n"
              "Fill Fuel 5,0/13,2");
    EXPECT_EQ(run.tutorial->CurrentStep(), TutorialStep::Wheels);
    ASSERT_NO_FATAL_FAILURE(run.ExpectHighlights(TutorialStep::Wheels));

    EngineStartTutorial* ignition = FindObjectOfType<EngineStartTutorial>();
    ASSERT_NE(ignition, nullptr);
    auto* ignitionOutline = ignition->GetComponent<Outline>();
    ASSERT_NE(ignitionOutline, nullptr);
    EXPECT_FALSE(ignitionOutline->Enabled()) << "no engine yet";

    // By hand, step by step, round the car; the area is large enough that building never leaves it.
    PlayerBot bot{run.game, FPSController::Instance()};
    CarBuilder build(run.game, bot, run.car);
    const Vec3 left(-1, 0, 0), right(1, 0, 0), ahead(0, 0, 1);
    struct Fit {
      TutorialStep step;
      const char* name;
      const char* label;
      const char* slot;
      Vec3 outward;
    };
    const Fit fits[] = {{TutorialStep::Wheels, "wheel", "Wheel", "wheel_fr", right},
                        {TutorialStep::Wheels, "wheel", "Wheel", "wheel_rr", right},
                        {TutorialStep::Wheels, "wheel", "Wheel", "wheel_rl", left},
                        {TutorialStep::Wheels, "wheel", "Wheel", "wheel_fl", left},
                        {TutorialStep::Doors, "doorLeft", "Left door", "door_left", left},
                        {TutorialStep::Doors, "doorRearLeft", "Left rear door", "door_rear_left", left},
                        {TutorialStep::Doors, "doorRight", "Right door", "door_right", right},
                        {TutorialStep::Doors, "doorRearRight", "Right rear door", "door_rear_right", right},
                        {TutorialStep::Engine, "engine", "Engine", "engine", ahead}};
    for (const Fit& f : fits) {
      SCOPED_TRACE(f.slot);
      ASSERT_EQ(run.tutorial->CurrentStep(), f.step);
      ASSERT_NO_FATAL_FAILURE(build.Install(f.name, f.label, f.slot, f.outward));
      ASSERT_NO_FATAL_FAILURE(run.ExpectHighlights(run.tutorial->CurrentStep()));
      EXPECT_TRUE(run.tutorial->GetGameObject()->ActiveInHierarchy()) << "still in the area";
    }
    EXPECT_EQ(run.tutorial->CurrentStep(), TutorialStep::Fuel);
    EXPECT_TRUE(ignitionOutline->Enabled()) << "engine in, fuel in the tank";

    // A canister's worth short of the target: the fuel step stays, the ignition glows.
    run.car->Conditions()->Fuel = 13.0f;
    run.game.Frames(2);
    EXPECT_EQ(run.Label(),
              "<color=green>Build the car</color>\nPlace wheels 4/4\nPlace Doors  4/4\nPlace Engine1/1\n"
              "Fill Fuel 13,0/13,2");
    EXPECT_EQ(run.tutorial->CurrentStep(), TutorialStep::Fuel);
    EXPECT_TRUE(ignitionOutline->Enabled());

    // Into the seat, the ignition, and off down the road.
    run.game.Console().Execute("seat");
    run.game.Frames(5);
    ASSERT_TRUE(FPSController::Instance()->IsInCar);
    bot.AimAt(ignition->GetTransform()->Position());
    bot.PressF();
    ASSERT_TRUE(run.car->Conditions()->IsStarted());
    run.game.Frames(1);
    EXPECT_FALSE(ignitionOutline->Enabled()) << "the engine runs";
    EXPECT_FALSE(run.tutorial->GetGameObject()->ActiveInHierarchy()) << "starting the engine ends the checklist";
    EXPECT_TRUE(TutorialBase::IsCompleted());
    for (OutlineTutorial* o : FindObjectsOfType<OutlineTutorial>())
      EXPECT_FALSE(Glows(o)) << o->GetGameObject()->Name();
    if (run.car->Conditions()->IsBrake()) run.car->Conditions()->SetIsBrake(false);
    const Vec3 from = run.car->GetTransform()->Position();
    run.game.Key(KeyCode::W, true);
    run.game.Frames(240);
    run.game.Key(KeyCode::W, false);
    EXPECT_GT(glm::distance(run.car->GetTransform()->Position(), from), 10.0f) << "the car drives";
    EXPECT_EQ(run.game.ProblemCount(), 0) << run.game.Problems();
  }

  // The next start reads the data folder afresh: no checklist, nothing glows.
  Settings::Reload();
  TutorialRun again;
  ASSERT_NO_FATAL_FAILURE(again.Start());
  again.game.Frames(30);
  EXPECT_FALSE(again.tutorial->GetGameObject()->ActiveSelf());
  for (OutlineTutorial* o : FindObjectsOfType<OutlineTutorial>()) {
    EXPECT_FALSE(Glows(o)) << o->GetGameObject()->Name();
    if (!o->RealObject) {
      EXPECT_FALSE(Shown(o)) << o->GetGameObject()->Name() << ": hint models stay hidden";
    }
  }
}

// A game continued with a door and the engine on: the restore installs them
// before the parts list announces its early parts again, and each still
// counts once.
TEST(TutorialRun, AContinuedGameCountsTheRestoredPartsOnce) {
  Settings::DeleteKey(TutorialBase::TutorialKey);
  std::filesystem::remove(Paths::InData("save.json"));
  DunePluginAndroid::ForgetSaveData();
  {
    TutorialRun run;
    ASSERT_NO_FATAL_FAILURE(run.Start());
    for (const char* name : {"engine", "doorLeft"}) {
      CarPartBase* part = nullptr;
      for (CarPartBase* p : FindObjectsOfType<CarPartBase>())
        if (!p->IsPlaced() && p->GetGameObject()->Name() == name) part = p;
      ASSERT_NE(part, nullptr) << name;
      CarPlacementV2* slot = nullptr;
      for (CarPlacementV2* s : run.car->GetGameObject()->GetComponentsInChildren<CarPlacementV2>())
        if (!slot && !s->IsPlaced() && part->Matches(*s)) slot = s;
      ASSERT_NE(slot, nullptr) << name;
      ASSERT_NO_FATAL_FAILURE(run.Install(part, slot));
    }
    ASSERT_EQ(run.tutorial->EngineCount(), 1);
    ASSERT_EQ(run.tutorial->DoorsCount(), 1);
    SaveManager::Instance()->Save();
    DunePluginAndroid::WaitForSaves();
  }
  DunePluginAndroid::ForgetSaveData();  // a new process: the file is all there is
  TutorialRun again;
  ASSERT_NO_FATAL_FAILURE(again.Start(/*continued=*/true));
  ASSERT_EQ(again.car->Parts()->Parts().size(), 2u) << "both parts restored";
  EXPECT_TRUE(again.tutorial->GetGameObject()->ActiveInHierarchy());
  EXPECT_EQ(again.tutorial->EngineCount(), 1);
  EXPECT_EQ(again.tutorial->DoorsCount(), 1);
  EXPECT_EQ(again.tutorial->CurrentStep(), TutorialStep::Wheels);
  EXPECT_NE(again.Label().find("Place Doors  1/4\nPlace Engine1/1"), std::string::npos) << again.Label();
}

}  // namespace
}  // namespace E2E

// The tutorial's checklist and steps as the car's parts and tank change, its
// end (complete car, engine start, walking away) and that it stays ended.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "game/player/FPSController.h"
#include "game/tutorial/EngineStartTutorial.h"
#include "game/tutorial/OutlineTutorial.h"
#include "game/tutorial/TutorialBase.h"
#include "game/tutorial/TutorialTrigger.h"
#include "game/vehicle/CarConditionsV2.h"
#include "game/vehicle/CarControllerV2.h"
#include "game/vehicle/CarPartBase.h"
#include "game/vehicle/CarPartsState.h"
#include "tests/support/Recorder.h"

namespace {

using namespace Engine;
using namespace Rustwind;
using Rustwind::Tutorial::TutorialBase;
using Rustwind::Tutorial::TutorialStep;

const std::string kFresh =
    "<color=green>Build the car</color>\n"
    "Place wheels 0/4\n"
    "Place Doors  0/4\n"
    "Place Engine0/1\n"
    "Fill Fuel 0,0/13,2";

// A stripped car, a tutorial area and the tutorial with its label, on a fresh installation.
struct TutorialWorld {
  TestSupport::World w;
  CarConditionsV2* conditions = nullptr;
  CarPartsState* parts = nullptr;
  CarControllerV2* car = nullptr;
  TutorialTrigger* trigger = nullptr;
  UI::Text* label = nullptr;
  TutorialBase* tutorial = nullptr;
  std::vector<TutorialStep> steps;
  int completions = 0;

  explicit TutorialWorld(bool fresh = true, bool makeTutorial = true) {
    if (fresh) Settings::DeleteKey(TutorialBase::TutorialKey);
    GameObject* root = w.Make("Car");
    root->SetActive(false);
    conditions = root->AddComponent<CarConditionsV2>();
    parts = root->AddComponent<CarPartsState>();
    car = root->AddComponent<CarControllerV2>();
    root->SetActive(true);
    trigger = w.Make("Area")->AddComponent<TutorialTrigger>();
    label = w.Make("Label")->AddComponent<UI::Text>();
    if (makeTutorial) MakeTutorial();
  }
  TutorialBase* MakeTutorial() {
    GameObject* go = w.Make("Tutorial");
    go->SetActive(false);
    tutorial = go->AddComponent<TutorialBase>();
    tutorial->SetTutorialText(label);
    tutorial->OnStepChanged.Add([this](TutorialStep s) { steps.push_back(s); });
    tutorial->OnTutorialCompleted.Add([this] { ++completions; });
    go->SetActive(true);
    return tutorial;
  }
  CarPartBase* Part(const std::string& id) {
    GameObject* go = w.Make(id);
    auto* p = go->AddComponent<CarPartBase>();
    p->ID = id;
    return p;
  }
  bool Active() const { return tutorial->GetGameObject()->ActiveSelf(); }
};

// Counts against the targets, step by step: each id word counts on its own,
// a count never leaves 0..target, and a removal moves the step back.
TEST(Tutorial, ChecklistCountsPartsByIdAndDecidesTheStep) {
  TutorialWorld t;
  EXPECT_EQ(t.label->GetText(), kFresh);
  EXPECT_EQ(t.tutorial->CurrentStep(), TutorialStep::Wheels);
  EXPECT_EQ(t.steps, std::vector<TutorialStep>{TutorialStep::Wheels}) << "announced when enabled";

  t.parts->RemovePart(t.Part("wheel_x"));  // nothing installed yet
  EXPECT_EQ(t.tutorial->WheelsCount(), 0);
  std::vector<CarPartBase*> wheels;
  for (int i = 0; i < 5; ++i) {
    wheels.push_back(t.Part("Wheel_" + std::to_string(i)));  // upper case counts too
    t.parts->AddPart(wheels.back());
  }
  EXPECT_EQ(t.tutorial->WheelsCount(), 4) << "a fifth wheel stays 4";
  EXPECT_EQ(t.tutorial->CurrentStep(), TutorialStep::Doors);
  CarPartBase* mount = t.Part("door_engine_mount");  // both words: a door and the engine
  t.parts->AddPart(mount);
  EXPECT_EQ(t.tutorial->DoorsCount(), 1);
  EXPECT_EQ(t.tutorial->EngineCount(), 1);
  t.parts->OnAdded.Invoke(mount);  // the list announcing its early parts again when it starts
  EXPECT_EQ(t.tutorial->DoorsCount(), 1) << "one part counts once";
  t.parts->AddPart(t.Part("hood"));  // no word: not counted
  for (const char* id : {"door_rl", "door_fr", "door_rr"}) t.parts->AddPart(t.Part(id));
  EXPECT_EQ(t.tutorial->CurrentStep(), TutorialStep::Fuel);
  EXPECT_EQ(t.label->GetText(),
            "<color=green>Build the car</color>\nPlace wheels 4/4\nPlace Doors  4/4\nPlace Engine1/1\n"
            "Fill Fuel 0,0/13,2");

  t.parts->RemovePart(wheels[0]);
  EXPECT_EQ(t.tutorial->WheelsCount(), 3);
  EXPECT_EQ(t.tutorial->CurrentStep(), TutorialStep::Wheels) << "back to the wheels";
  EXPECT_EQ(t.steps, (std::vector<TutorialStep>{TutorialStep::Wheels, TutorialStep::Doors, TutorialStep::Fuel,
                                                TutorialStep::Wheels}));
  EXPECT_EQ(t.completions, 0);
  EXPECT_TRUE(t.Active());
}

// The fuel line and the last step: the line is capped at the target and shown
// with a decimal comma; only the full target completes.
TEST(Tutorial, FuelLineAndTheFuelStepEndTheTutorialAtTheTarget) {
  TutorialWorld t;
  for (const char* id : {"wheel1", "wheel2", "wheel3", "wheel4", "door1", "door2", "door3", "door4", "engine"})
    t.parts->AddPart(t.Part(id));
  struct Case {
    float fuel;
    const char* line;
  };
  for (const Case& c : {Case{4.54f, "Fill Fuel 4,5/13,2"}, Case{13.19f, "Fill Fuel 13,2/13,2"}}) {
    t.conditions->Fuel = c.fuel;
    t.w.Frames(1);
    const std::string text = t.label->GetText();
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), c.line) << c.fuel;
    EXPECT_EQ(t.tutorial->CurrentStep(), TutorialStep::Fuel) << c.fuel;
  }
  EXPECT_FALSE(TutorialBase::IsCompleted());
  t.conditions->Fuel = 40;
  t.w.Frames(1);
  EXPECT_EQ(t.label->GetText().substr(t.label->GetText().rfind('\n') + 1), "Fill Fuel 13,2/13,2");
  EXPECT_EQ(t.tutorial->CurrentStep(), TutorialStep::Completed);
  EXPECT_EQ(t.completions, 2) << "the step's announcement, then the end's";
  EXPECT_TRUE(TutorialBase::IsCompleted());
  EXPECT_EQ(Settings::GetInt(TutorialBase::TutorialKey), 1);
  EXPECT_FALSE(t.Active());
}

// Starting the engine ends the tutorial at once, whatever is still missing.
TEST(Tutorial, EngineStartedBeforeTheDoorsEndsIt) {
  TutorialWorld t;
  t.conditions->Fuel = 5;
  t.conditions->SetCondition(CarCondition::Engine);
  EXPECT_TRUE(t.Active()) << "a change that is no start";
  t.conditions->SetIsStarted(true);
  EXPECT_FALSE(t.Active());
  EXPECT_TRUE(TutorialBase::IsCompleted());
  EXPECT_EQ(t.completions, 1);
  EXPECT_EQ(t.tutorial->CurrentStep(), TutorialStep::Wheels);
  // Ended: the car's and parts' events no longer reach it.
  t.conditions->SetIsStarted(false);
  t.conditions->SetIsStarted(true);
  t.parts->AddPart(t.Part("wheel"));
  EXPECT_EQ(t.completions, 1);
  EXPECT_EQ(t.tutorial->WheelsCount(), 0);
}

// Leaving the area ends it; leaving again keeps it ended; the area outliving
// the tutorial calls nothing that is gone.
TEST(Tutorial, WalkingOutOfTheAreaEndsItOnce) {
  TutorialWorld t;
  GameObject* stranger = t.w.Make("Crate");
  auto* crate = stranger->AddComponent<BoxCollider>();
  t.trigger->OnTriggerExit(crate);
  EXPECT_TRUE(t.Active()) << "only the player counts";
  GameObject* body = t.w.Make("Player");
  body->AddComponent<FPSController>();
  auto* capsule = body->AddComponent<BoxCollider>();
  capsule->SetEnabled(false);  // seated, or the scene closing: out of the physics world
  t.trigger->OnTriggerExit(capsule);
  EXPECT_TRUE(t.Active()) << "a collider taken away has not walked out";
  capsule->SetEnabled(true);
  t.trigger->OnTriggerExit(capsule);
  EXPECT_FALSE(t.Active());
  EXPECT_TRUE(TutorialBase::IsCompleted());
  t.trigger->OnTriggerExit(capsule);
  EXPECT_FALSE(t.Active());
  EXPECT_TRUE(TutorialBase::IsCompleted());

  DestroyImmediate(t.tutorial->GetGameObject());
  t.trigger->OnTriggerExit(capsule);  // must not reach the destroyed tutorial
  EXPECT_TRUE(TutorialBase::IsCompleted());
}

// A finished tutorial stays finished: the next game's tutorial is off from
// creation, and its outlines and hint models never appear.
TEST(Tutorial, AfterTheEndANewGameShowsNoTutorial) {
  {
    TutorialWorld first;
    first.trigger->OnPlayerExit.Invoke();
    ASSERT_TRUE(TutorialBase::IsCompleted());
  }
  Settings::Reload();  // the next start reads the file
  TutorialWorld next(/*fresh=*/false);
  EXPECT_FALSE(next.Active());
  EXPECT_TRUE(next.steps.empty());
  EXPECT_EQ(next.label->GetText(), "") << "the label never filled";
  GameObject* hint = next.w.Make("Hint");
  hint->SetActive(false);
  auto* renderer = hint->AddComponent<MeshRenderer>();
  renderer->SetEnabled(false);
  auto* outline = hint->AddComponent<OutlineTutorial>();
  hint->SetActive(true);
  next.parts->AddPart(next.Part("wheel"));
  next.w.Frames(2);
  EXPECT_FALSE(renderer->Enabled());
  EXPECT_EQ(outline->CurrentOutline(), nullptr);
  EXPECT_EQ(hint->GetComponent<Outline>(), nullptr);
}

// Outlines follow the step: a real part glows at its step and loses the
// outline after; a hint model is shown only at its step; the end takes both.
TEST(Tutorial, OutlinesFollowTheStep) {
  TutorialWorld t;
  auto make = [&](const char* name, TutorialStep step, bool real, bool add = true) {
    GameObject* go = t.w.Make(name);
    go->SetActive(false);
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetEnabled(real);  // hint models are authored hidden
    auto* o = go->AddComponent<OutlineTutorial>();
    o->MyStep = step;
    o->RealObject = real;
    o->shouldAddOutline = add;
    go->SetActive(true);
    return o;
  };
  OutlineTutorial* wheel = make("wheel", TutorialStep::Wheels, true);
  OutlineTutorial* door = make("door", TutorialStep::Doors, true);
  OutlineTutorial* doorHint = make("door hint", TutorialStep::Doors, false);
  OutlineTutorial* bare = make("bare", TutorialStep::Wheels, true, /*add=*/false);
  auto glows = [](OutlineTutorial* o) {
    Outline* outline = o->CurrentOutline();
    return outline && outline->Enabled() && o->GetGameObject()->GetComponent<MeshRenderer>()->Enabled();
  };
  auto shown = [](OutlineTutorial* o) { return o->GetGameObject()->GetComponent<MeshRenderer>()->Enabled(); };

  EXPECT_TRUE(wheel->IsCurrentStep);
  EXPECT_TRUE(glows(wheel));
  EXPECT_FALSE(glows(door));
  EXPECT_FALSE(shown(doorHint));
  EXPECT_TRUE(bare->IsCurrentStep);
  EXPECT_EQ(bare->CurrentOutline(), nullptr) << "adds none when told not to";

  for (const char* id : {"wheel1", "wheel2", "wheel3", "wheel4"}) t.parts->AddPart(t.Part(id));
  t.w.Frames(1);
  EXPECT_FALSE(wheel->IsCurrentStep);
  EXPECT_EQ(wheel->CurrentOutline(), nullptr);
  EXPECT_EQ(wheel->GetGameObject()->GetComponent<Outline>(), nullptr) << "destroyed";
  EXPECT_TRUE(shown(wheel)) << "a real part stays visible";
  EXPECT_TRUE(glows(door));
  EXPECT_TRUE(glows(doorHint));

  t.trigger->OnPlayerExit.Invoke();
  t.w.Frames(1);
  for (OutlineTutorial* o : {wheel, door, doorHint, bare})
    EXPECT_EQ(o->GetGameObject()->GetComponent<Outline>(), nullptr) << o->GetGameObject()->Name();
  EXPECT_TRUE(shown(door));
  EXPECT_FALSE(shown(doorHint)) << "the hint model goes with the tutorial";
}

// The ignition glows while the car could start and is not running.
TEST(Tutorial, IgnitionGlowsOnlyWhenTheCarCanStart) {
  TutorialWorld t;
  GameObject* go = t.w.Make("Ignition");
  go->SetActive(false);
  go->AddComponent<MeshRenderer>();
  auto* outline = go->AddComponent<Outline>();
  go->AddComponent<EngineStartTutorial>()->SetTarget(t.car);
  go->SetActive(true);
  struct Case {
    bool engine;
    float fuel;
    bool started;
    bool glow;
  };
  for (const Case& c : {Case{false, 30, false, false}, Case{true, 0.1f, false, false}, Case{true, 0.11f, false, true},
                        Case{true, 30, true, false}, Case{true, 30, false, true}}) {
    if (c.engine) t.conditions->SetCondition(CarCondition::Engine);
    else t.conditions->ResetCondition(CarCondition::Engine);
    t.conditions->Fuel = c.fuel;
    t.conditions->SetIsStarted(c.started);
    t.w.Frames(1);
    EXPECT_EQ(outline->Enabled(), c.glow) << c.engine << " " << c.fuel << " " << c.started;
  }
}

}  // namespace

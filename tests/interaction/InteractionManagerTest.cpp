// The aiming ray, what it offers, and how interactions begin and end.
#include "tests/interaction/InteractionFixture.h"

namespace InteractionTests {
namespace {

// `Combine` puts the break between the two texts even when one of them is empty, which is why "a"
// joined with no text gives "a<br>" with the break at the end. The flags add up: `a` brings only
// the text flag and `b` only the progress flag, and the result has both.
TEST(InteractableInfo, CombineJoinsTextsWithABreakAndKeepsTheLargerProgress) {
  const InteractableInfo a{.ShowText = true, .TextInfo = "a"};
  const InteractableInfo b{.ShowProgress = true, .Progress = 0.4f};
  const InteractableInfo ab = a.Combine(b);
  EXPECT_EQ(ab, (InteractableInfo{true, "a<br>", true, 0.4f}));
  // Into the default record: the text starts with the break.
  EXPECT_EQ(InteractableInfo{}.Combine(a).TextInfo, "<br>a");
  // With the larger value on the left this time, 0.9 survives against 0.4, so the result is the
  // maximum and not simply the value of the last record.
  EXPECT_FLOAT_EQ(InteractableInfo{.Progress = 0.9f}.Combine(b).Progress, 0.9f);
}

// The two unblocked cases bracket the reach: a face at 19.5 is found and one at 20.5 is not. The
// third puts a wall at 5 in front of a switch at 10, which would be well within reach by itself,
// so it fails only because the ray ends at the first collider it meets, tagged or not.
TEST(Aiming, OnlyTheFirstTaggedColliderWithinReachIsFound) {
  struct Case {
    const char* name;
    float near;         // distance of the interactable's face
    float blockerNear;  // an untagged box in front; 0 for none
    bool found;
  };
  const Case cases[] = {
      {"within reach", 19.5f, 0, true},
      {"beyond reach", 20.5f, 0, false},
      {"behind an untagged box", 10.0f, 5.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InteractionWorld k;
    GameObject* target = k.Box("Switch", c.near);
    target->AddComponent<CountingClickable>();
    if (c.blockerNear > 0) k.Box("Wall", c.blockerNear, false, 0.5f);
    k.Frames(2);
    EXPECT_EQ(k.manager->IsFoundAny(), c.found);
    // This is the state requested of the prompt, which follows the finding directly. The state in
    // force lags behind it, because hiding has a delay.
    EXPECT_EQ(k.prompt->TargetActiveState(), c.found);
  }
}

// Both clickables sit on one object and share its collider, so a single hit yields two candidates
// and the enabled flag alone decides between them.
TEST(Aiming, ADisabledInteractableIsSkippedButItsEnabledNeighbourIsOffered) {
  InteractionWorld s;
  GameObject* box = s.Box("Panel", 3);
  auto* off = box->AddComponent<CountingClickable>();
  off->SetHintText("headlights");
  auto* on = box->AddComponent<CountingClickable>();
  on->SetHintText("ignition");
  off->SetEnabled(false);
  s.Frames(2);
  // The size is asserted, not just expected, because the next check reads element 0.
  ASSERT_EQ(s.manager->FoundInteractables().size(), 1u);
  EXPECT_EQ(s.manager->FoundInteractables()[0].Interactable.Get(), on);
  // The text begins with a break because the found records are combined into a default record
  // whose text is empty. The hint "ignition" is a key: the prompt shows the text looked up for it.
  EXPECT_EQ(s.PromptText(), "<br>Interact<br>Start the engine");

  // Both enabled: both prompts, in component order, joined with a break.
  off->SetEnabled(true);
  s.Frame();
  EXPECT_EQ(s.PromptText(), "<br>Interact<br>Headlights<br>Interact<br>Start the engine");
}

// The seat has the clickable but no collider, and the trigger has the collider but no clickable.
// The hit on the child must therefore lead up through its parents. The collider is also made a
// trigger, so the aiming ray has to hit triggers as well as solid boxes.
TEST(Aiming, InteractablesOnAncestorsOfTheHitColliderAreCandidatesToo) {
  InteractionWorld s;
  GameObject* seat = s.w.Make("Seat");
  auto* clickable = seat->AddComponent<CountingClickable>();
  GameObject* trigger = s.Box("Trigger", 2);
  trigger->GetTransform()->SetParent(seat->GetTransform(), true);
  trigger->GetComponent<BoxCollider>()->SetIsTrigger(true);
  s.Frames(2);
  ASSERT_TRUE(s.manager->IsFoundAny());
  EXPECT_EQ(s.manager->FoundInteractables()[0].Interactable.Get(), clickable);
  // No "target" child: the prompt goes to the clickable's own position.
  EXPECT_EQ(s.prompt->TargetPosition(), seat->GetTransform()->Position());
}

// Beginning and clicking are separate frames. After the first the clickable is active with 0
// clicks; after the second it has 1 click and is no longer active. Both inputs must follow this
// same path.
TEST(Aiming, AClickBeginsAndTheClickRunsOnceInTheNextFrame) {
  struct Case {
    const char* name;
    bool click, key;
  };
  for (const Case& c : {Case{"pointer click", true, false}, Case{"interaction key", false, true}}) {
    SCOPED_TRACE(c.name);
    InteractionWorld k;
    auto* clickable = k.Box("Button", 3)->AddComponent<CountingClickable>();
    clickable->SetHintText("getIn");
    int reports = 0, changes = 0;
    // A true report adds 1 and a false one adds 100, so the sum of 1 expected below proves in one
    // number that there was a single report and that it was true.
    clickable->OnInteract.Add([&](bool v) { reports += v ? 1 : 100; });
    k.manager->OnHandleStateChanged.Add([&] { ++changes; });
    k.Frames(2);
    EXPECT_EQ(k.PromptText(), "<br>Interact<br>Get in");
    EXPECT_TRUE(k.manager->IsFoundAny());

    k.input.PrimaryPointer.IsClicked = c.click;
    k.input.Interaction1 = c.key;
    k.Frame();  // begins
    EXPECT_EQ(k.manager->ActiveInteractables().size(), 1u);
    EXPECT_EQ(clickable->clicks, 0);
    k.Frame();  // clicks and ends
    EXPECT_EQ(clickable->clicks, 1);
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(k.manager->ActiveInteractables().empty());
    EXPECT_FALSE(k.manager->IsHoldingItem());
    // Aim is still on the button after the click, so these frames show that a finished click does
    // not start again by itself while the target is found again.
    k.Frames(3);  // aiming again, nothing pressed
    EXPECT_EQ(clickable->clicks, 1);
    EXPECT_TRUE(k.manager->IsFoundAny());
    // found, begun (found off), handling, ended, not handling, found again
    EXPECT_EQ(changes, 6);
  }
}

// A click interaction lasts until its click has run, while a carry normally waits for a second
// press. Started by the same key press they form one group, and the first member to finish ends
// the other.
TEST(Aiming, TwoInteractablesStartedTogetherEndTogether) {
  InteractionWorld s;
  GameObject* crate = s.Box("box", 3);
  auto* body = crate->AddComponent<Rigidbody>();
  // Without gravity the crate stays in the line of the ray while the frames run.
  body->SetUseGravity(false);
  auto* holdable = crate->AddComponent<HoldableObject>();
  auto* clickable = crate->AddComponent<CountingClickable>();
  s.Frames(2);
  // The clickable has no hint text here, so its part is "Interact<br>" followed by nothing, which
  // leaves the break at the end.
  EXPECT_EQ(s.PromptText(), "<br>Box<br> Pick up: F<br>Interact<br>");
  s.PressF();  // the interaction key starts both
  ASSERT_EQ(s.manager->ActiveInteractables().size(), 2u);
  // The active list keeps the component order: the holdable was added before the clickable.
  EXPECT_EQ(s.manager->ActiveInteractables()[0].Interactable.Get(), holdable);
  EXPECT_TRUE(s.holding->IsHolding());
  s.Frame();  // the clickable is over after its click: the carry ends as well
  EXPECT_TRUE(s.manager->ActiveInteractables().empty());
  EXPECT_FALSE(s.holding->IsHolding());
  EXPECT_EQ(clickable->clicks, 1);
}

TEST(Aiming, CarryingTakesTheObjectAndBlocksAimingUntilItIsDropped) {
  InteractionWorld s;
  GameObject* crate = s.Box("crate", 2.5f);
  auto* body = crate->AddComponent<Rigidbody>();
  body->SetUseGravity(false);
  crate->AddComponent<HoldableObject>();
  s.Frames(2);
  EXPECT_EQ(s.PromptText(), "<br>Crate<br> Pick up: F");
  s.PressF();
  EXPECT_TRUE(s.manager->IsHandling() || !s.manager->ActiveInteractables().empty());
  EXPECT_TRUE(s.holding->IsHolding());
  // Taking the object replaces the drag of its body with the holding value. Dropping must put the
  // old one back, which is the 0 checked at the end.
  EXPECT_FLOAT_EQ(body->Drag(), HoldingInteraction::kHoldDrag);
  EXPECT_FALSE(s.prompt->TargetActiveState()) << "the carry shows no prompt";

  // Another holdable in view while carrying: nothing new begins.
  GameObject* other = s.Box("barrel", 6);
  other->AddComponent<Rigidbody>()->SetUseGravity(false);
  other->AddComponent<HoldableObject>();
  // The found list stays empty for the whole carry, so the barrel is not even a candidate, and the
  // count of 1 is still the crate.
  s.Frames(5);
  EXPECT_EQ(s.manager->ActiveInteractables().size(), 1u);
  EXPECT_TRUE(s.manager->FoundInteractables().empty());
  EXPECT_FALSE(s.manager->IsFoundAny());

  s.PressF();  // drop
  EXPECT_TRUE(s.manager->ActiveInteractables().empty());
  EXPECT_FALSE(s.holding->IsHolding());
  EXPECT_FLOAT_EQ(body->Drag(), 0);
}

// Beginning the interaction and taking hold of a body are separate steps. The missing body fails
// the second one with a single error, while the interaction remains active and needs the usual
// second press to end.
TEST(Aiming, AHoldableWithoutABodyLogsAndStaysActiveWithoutACarry) {
  InteractionWorld s;
  GameObject* ghost = s.Box("ghost", 3);
  ghost->AddComponent<HoldableObject>();
  s.Frames(2);
  s.PressF();
  EXPECT_EQ(s.log.Count(LogLevel::Error, "[InteractionManager] ghost has no rigid body to hold"), 1);
  EXPECT_EQ(s.manager->ActiveInteractables().size(), 1u);
  EXPECT_FALSE(s.holding->IsHolding());
  s.PressF();  // its handler ends it as usual
  EXPECT_TRUE(s.manager->ActiveInteractables().empty());
}

TEST(Aiming, ADestroyedCarriedObjectEndsTheInteraction) {
  InteractionWorld s;
  GameObject* crate = s.Box("crate", 2.5f);
  crate->AddComponent<Rigidbody>()->SetUseGravity(false);
  crate->AddComponent<HoldableObject>();
  s.Frames(2);
  s.PressF();
  // Without this assertion the checks after the destruction would also pass if the carry had never
  // started.
  ASSERT_TRUE(s.holding->IsHolding());
  Destroy(crate);
  s.Frames(2);
  EXPECT_TRUE(s.manager->ActiveInteractables().empty());
  EXPECT_FALSE(s.holding->IsHolding());
  // The carried object vanishing is an ordinary way for a carry to end, so it must not be logged
  // as an error.
  EXPECT_EQ(s.log.CountLevel(LogLevel::Error), 0);
}

TEST(Aiming, AHintShowsItsTextAndNeverBegins) {
  InteractionWorld s;
  GameObject* sign = s.Box("sign", 3);
  auto* hint = sign->AddComponent<HintObject>();
  hint->SetHintText("Fuel <b>here</b>");
  s.Frames(2);
  EXPECT_EQ(s.PromptText(), "<br>Fuel <b>here</b>");
  // Click and key are given together, so neither input can start the hint. It stays found
  // afterwards, which keeps its text on show.
  s.input.PrimaryPointer.IsClicked = true;
  s.PressF();
  EXPECT_TRUE(s.manager->ActiveInteractables().empty());
  EXPECT_TRUE(s.manager->IsFoundAny());
}

TEST(Aiming, ADragStartsOnlyAfterAHeldPressAndEndsOnRelease) {
  InteractionWorld s;
  GameObject* lid = s.Box("lid", 3);
  auto* drag = lid->AddComponent<MoveDraggable>();
  // The limit is set by field name through the fixture. It leaves 0.5 of upward travel, more than
  // the 0.3 the movement below asks for.
  InteractionWorld::SetField(drag, "_offsetMax", Vec3(0, 0.5f, 0));
  const float startY = lid->GetTransform()->Position().y;
  s.Frames(2);
  EXPECT_EQ(s.PromptText(), "<br>Hold");

  // 0.2 s: no drag; the circle fills meanwhile.
  for (int i = 0; i < 10; ++i) s.PointerFrame(true);
  EXPECT_TRUE(s.manager->ActiveInteractables().empty());
  EXPECT_TRUE(s.fill->GetGameObject()->ActiveSelf());
  // Ten frames of 0.02 s make 0.2 s of the required 0.3 s, so the circle stands at about 0.67.
  EXPECT_NEAR(s.fill->Value(), 0.2f / 0.3f, 0.05f);
  // Releasing early discards the time held. If the 0.2 s were kept, the next press would begin
  // after about 5 frames instead of 15.
  s.PointerFrame(false);
  s.Frame();
  EXPECT_TRUE(s.manager->ActiveInteractables().empty());

  // 0.5 s: the drag begins once the press passes 0.3 s, the circle full by then.
  int began = -1;
  for (int i = 0; i < 25; ++i) {
    s.PointerFrame(true);
    // Only the first frame with an active interaction is recorded; the later ones leave `began`
    // alone.
    if (began < 0 && !s.manager->ActiveInteractables().empty()) began = i;
  }
  // 0.3 s is 15 frames of 0.02 s, and the fifteenth has index 14. Index 15 is accepted too, as the
  // summed frame times may land just short of the threshold.
  EXPECT_GE(began, 14);
  EXPECT_LE(began, 15);
  // The circle keeps its last fill (one frame short of full) and the text stays.
  EXPECT_GT(s.fill->Value(), 0.9f);
  EXPECT_TRUE(s.fill->GetGameObject()->ActiveSelf());
  EXPECT_EQ(s.PromptText(), "<br>Hold");
  EXPECT_TRUE(s.prompt->TargetActiveState()) << "the drag keeps the prompt up";
  // Pointer movement while dragging reaches the draggable (it slides up).
  s.input.PrimaryPointer.Delta = Vec2(0, 1);
  s.PointerFrame(true);
  s.input.PrimaryPointer.Delta = Vec2(0);
  // The target has not moved during the drag so far, as the pointer stood still. One unit of
  // pointer movement then raises it by 15 * 0.02 = 0.3, which is inside the limit of 0.5.
  EXPECT_NEAR(drag->TargetPosition().y, startY + 15 * kDt, 1e-4f);
  s.PointerFrame(false);
  EXPECT_TRUE(s.manager->ActiveInteractables().empty());
}

}  // namespace
}  // namespace InteractionTests

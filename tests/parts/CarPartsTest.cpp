// Car parts carried into their slots, installed, taken off and refused.
#include <algorithm>

#include "tests/parts/PartsFixture.h"

namespace PartsTests {
namespace {

// Matches by address, so two parts that share a name or ID still count as different ones.
bool Listed(const CarPartsState* parts, const CarPartBase* part) {
  return std::any_of(parts->Parts().begin(), parts->Parts().end(),
                     [part](const Ref<CarPartBase>& p) { return p.Get() == part; });
}

// Follows two ways into a slot: pressing F while the carried wheel touches it, and calling Place
// on a part that names its slot in AttachedID. The wheel colliders that drive switch on by side,
// so the left pair must be complete before either of its two is enabled.
TEST(CarParts, CarriedWheelTintsItsSlotInstallsOnFAndCompleteSidesDrive) {
  PartsWorld world;
  AnalyticsLog analytics;
  int added = 0;
  world.parts->OnAdded.Add([&](CarPartBase*) { ++added; });
  CarPartBase* wheel = world.MakeWheel("WheelFL", CarCondition::WheelFrontLeft);
  CarPlacementV2* slot = world.SlotNamed("WheelFL");
  world.Frames(5);
  EXPECT_EQ(world.Prompt(wheel), "Front left wheel<br> Pick up: F");

  world.PressF();
  ASSERT_EQ(world.handler->Current(), wheel);
  // The slot lies at the car's (0, 1, 10) plus (-1.5, -0.5, 1.2), so at (-1.5, 0.5, 11.2). Lining
  // up at x = -1.5 while still at z = 3 makes the second leg run along z. A part 0.5 wide then
  // reaches in only to x = -1.25, clear of the body's box, whose side is at x = -0.8.
  world.HoldAt(Vec3(slot->GetTransform()->Position().x, 0.4f, 3), 40);  // beside the car first
  world.HoldAt(slot->GetTransform()->Position());
  ASSERT_EQ(wheel->Target(), slot);
  EXPECT_EQ(world.Prompt(wheel), "Front left wheel<br> Install: F");
  EXPECT_EQ(PartsWorld::Colors(wheel), (std::vector<Color>{kAccept, kAccept, kGlow}));  // outline untouched

  world.PressF();
  EXPECT_EQ(world.handler->Current(), nullptr);
  ASSERT_TRUE(wheel->IsPlaced());
  EXPECT_EQ(wheel->GetTransform()->Parent(), slot->GetTransform());
  EXPECT_EQ(wheel->GetTransform()->Position(), slot->GetTransform()->Position());
  EXPECT_EQ(wheel->AttachedID, "slot-FL");
  EXPECT_EQ(slot->ContainedData(), wheel);
  EXPECT_FALSE(slot->Collider()->Enabled());
  EXPECT_TRUE(world.conditions->HasCondition(CarCondition::WheelFrontLeft));
  EXPECT_EQ(world.conditions->TryGetPart(CarCondition::WheelFrontLeft), wheel);
  EXPECT_TRUE(Listed(world.parts, wheel));
  EXPECT_EQ(added, 1);
  EXPECT_EQ(PartsWorld::Colors(wheel), (std::vector<Color>{kRubber, kRim, kGlow}));
  // Its body went at the end of that frame; its collider now belongs to the car's body.
  Physics::SyncTransforms();
  EXPECT_EQ(wheel->GetComponent<Rigidbody>(), nullptr);
  EXPECT_FALSE(wheel->HasBody());
  EXPECT_EQ(wheel->GetComponent<BoxCollider>()->AttachedRigidbody(), world.carBody);
  EXPECT_FALSE(world.fl->Enabled()) << "one wheel does not make a side";

  // The rear-left wheel, installed by its saved slot id as a restore does: the left side drives.
  CarPartBase* rearLeft = world.MakePart("WheelRL", Vec3(-5, 0.25f, 0),
                                         {.condition = CarCondition::WheelBackLeft, .attachedId = "slot-RL"});
  // The part stands several metres from slot-RL, so AttachedID has to lead it there. With false
  // the wheel installs fully but adds no "wheel installed" event.
  rearLeft->Place(false);
  ASSERT_TRUE(rearLeft->IsPlaced());
  EXPECT_TRUE(world.fl->Enabled());
  EXPECT_TRUE(world.rl->Enabled());
  EXPECT_FALSE(world.fr->Enabled());
  EXPECT_FALSE(world.rr->Enabled());
  EXPECT_EQ(world.controller->AllWheels().size(), 2u);
  EXPECT_EQ(world.controller->WheelCountPlaced(), 2);

  // Both wheels can start at one spot because each is placed before the next is made. The
  // front-right one is the third wheel in; the rear-right one makes four, which sends "all wheels
  // installed" once.
  for (auto [name, id, condition] : {std::tuple{"WheelFR", "slot-FR", CarCondition::WheelFrontRight},
                                     std::tuple{"WheelRR", "slot-RR", CarCondition::WheelBackRight}})
    world.MakePart(name, Vec3(5, 0.25f, 0), {.condition = condition, .attachedId = id})->Place(true);
  EXPECT_EQ(world.controller->AllWheels().size(), 4u);
  EXPECT_EQ(analytics.Count("all wheels installed"), 1);
  EXPECT_EQ(analytics.Count("wheel installed"), 3);  // the restored one sends none
  EXPECT_EQ(world.parts->Parts().size(), 4u);
}

TEST(CarParts, PartDroppedAwayFromItsSlotStaysLooseAndFalls) {
  PartsWorld world;
  CarPartBase* wheel = world.MakeWheel("WheelFL", CarCondition::WheelFrontLeft);
  world.Frames(5);
  world.PressF();
  world.HoldAt(Vec3(-3, 1.5f, 3));
  EXPECT_EQ(world.Prompt(wheel), "Front left wheel<br> Drop: F") << "the prompt says what F does while carrying";
  world.PressF();
  EXPECT_FALSE(wheel->IsPlaced());
  EXPECT_FALSE(wheel->IsPlacingState());
  ASSERT_TRUE(wheel->HasBody());
  EXPECT_FALSE(wheel->GetBody()->IsKinematic());
  // Sixty frames are 1.2 s. The ground's top is y = 0 and the wheel's box is 0.5 high, so its
  // centre rests near 0.25; let go around y = 1.5, it gets below 0.5 only by falling.
  world.Frames(60);
  EXPECT_LT(wheel->GetTransform()->Position().y, 0.5f) << "it fell to the ground";
  EXPECT_FALSE(world.conditions->HasCondition(CarCondition::WheelFrontLeft));
  EXPECT_TRUE(world.parts->Parts().empty());
  EXPECT_EQ(PartsWorld::Colors(wheel), (std::vector<Color>{kRubber, kRim, kGlow}));
}

TEST(CarParts, TakingAnInstalledPartOffClearsItsConditionAndRestoresItsColoursOutsideTheSlot) {
  PartsWorld world;
  std::vector<CarPartBase*> wheels;
  // Pre-placed parts go into the slot named by AttachedID during start-up, without a Place call
  // here, although they are made at (0, 5, 0), away from the slots.
  for (auto [name, id, condition] : {std::tuple{"WheelFL", "slot-FL", CarCondition::WheelFrontLeft},
                                     std::tuple{"WheelRL", "slot-RL", CarCondition::WheelBackLeft},
                                     std::tuple{"WheelFR", "slot-FR", CarCondition::WheelFrontRight},
                                     std::tuple{"WheelRR", "slot-RR", CarCondition::WheelBackRight}})
    wheels.push_back(
        world.MakePart(name, Vec3(0, 5, 0), {.condition = condition, .attachedId = id, .prePlaced = true}));
  CarPartBase* wheel = wheels[0];
  int addedAtStart = 0;
  bool heldWhenRemoved = false;
  world.parts->OnAdded.Add([&](CarPartBase*) { ++addedAtStart; });
  // The flag is taken inside the callback because after the key press the condition is already
  // cleared and the order could no longer be seen. It starts false, so a callback that never runs
  // fails the test too.
  world.parts->OnRemoved.Add([&](CarPartBase* p) {
    heldWhenRemoved = p == wheel && world.conditions->HasCondition(CarCondition::WheelFrontLeft);
  });
  world.Frames(3);
  ASSERT_TRUE(wheel->IsPlaced());
  EXPECT_EQ(world.controller->AllWheels().size(), 4u);

  // Aim at the installed wheel from the front (the rear wheel stands behind it) and take it.
  const Vec3 at = wheel->GetTransform()->Position();
  // The camera stands 3 m beyond the wheel and is turned 180 degrees to look along -z. Its hold
  // point, 3 m ahead, is therefore the slot itself, so the freed wheel keeps touching the slot and
  // gets the accept colour and the Install prompt at once.
  world.camera->GetTransform()->SetPositionAndRotation(at + Vec3(0, 0, 3), Math::Euler(Vec3(0, 180, 0)));
  world.Frame();
  EXPECT_EQ(world.Prompt(wheel), "Front left wheel<br> Pick up: F");
  world.PressF();
  ASSERT_EQ(world.handler->Current(), wheel);
  EXPECT_TRUE(heldWhenRemoved) << "OnRemoved comes before the condition is reset";
  EXPECT_FALSE(wheel->IsPlaced());
  EXPECT_TRUE(wheel->AttachedID.empty());
  EXPECT_EQ(wheel->GetTransform()->Parent(), nullptr);
  EXPECT_FALSE(world.conditions->HasCondition(CarCondition::WheelFrontLeft));
  EXPECT_FALSE(Listed(world.parts, wheel));
  EXPECT_FALSE(world.fl->Enabled());
  // The rear-left wheel is still installed; its collider goes off because its partner is gone.
  EXPECT_FALSE(world.rl->Enabled()) << "the left side is incomplete";
  EXPECT_TRUE(world.fr->Enabled());
  ASSERT_TRUE(wheel->HasBody());
  EXPECT_TRUE(world.SlotNamed("WheelFL")->Collider()->Enabled());
  EXPECT_EQ(PartsWorld::Colors(wheel), (std::vector<Color>{kAccept, kAccept, kGlow})) << "still in its slot";
  EXPECT_EQ(world.Prompt(wheel), "Front left wheel<br> Install: F");

  world.HoldAt(at + Vec3(-3, 0.5f, 0));
  EXPECT_FALSE(wheel->IsPlacingState());
  EXPECT_EQ(PartsWorld::Colors(wheel), (std::vector<Color>{kRubber, kRim, kGlow}));
  Physics::SyncTransforms();
  EXPECT_EQ(wheel->GetComponent<BoxCollider>()->AttachedRigidbody(), wheel->GetBody());
}

TEST(CarParts, APartFitsOnlyTheSlotOfItsNameWithCopyAndGuardSuffixesIgnored) {
  struct Case {
    const char* name;
    bool fits;
  };
  // "WheelF" checks that a mere prefix of the slot's name is not enough. "Engine" has a slot on
  // this car, but not the one it touches here.
  const Case cases[] = {
      {"WheelFL", true},  {"WheelFL_saved", true}, {"WheelFL(Clone)", true}, {"WheelFL(Clone)_saved", true},
      {"WheelFR", false}, {"WheelF", false},       {"Engine", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PartsWorld world;
    CarPlacementV2* slot = world.SlotNamed("WheelFL");
    // Gravity is off and nobody carries the part, so it stays at the slot's centre for the three
    // frames; touching alone must set the target and the tint.
    CarPartBase* part = world.MakePart(c.name, slot->GetTransform()->Position(), {.gravity = false});
    world.Frames(3);
    EXPECT_EQ(part->Target(), c.fits ? slot : nullptr);
    EXPECT_EQ(PartsWorld::Colors(part)[0], c.fits ? kAccept : kRubber);
  }
}

TEST(CarParts, ACarriedPartOfAnotherNameIsRefusedAndDropped) {
  PartsWorld world;
  CarPartBase* wheel = world.MakeWheel("WheelFR", CarCondition::WheelFrontRight);
  CarPlacementV2* slot = world.SlotNamed("WheelFL");
  world.Frames(5);
  world.PressF();
  world.HoldAt(Vec3(slot->GetTransform()->Position().x, 0.4f, 3), 40);
  world.HoldAt(slot->GetTransform()->Position());
  // The word table has no row for WheelFR, so the name before the line break is empty.
  EXPECT_EQ(world.Prompt(wheel), "<br> Drop: F") << "F drops it here";
  world.PressF();
  EXPECT_FALSE(wheel->IsPlaced());
  EXPECT_FALSE(slot->IsPlaced());
  EXPECT_TRUE(wheel->HasBody());
  EXPECT_TRUE(world.conditions->Conditions().empty());
}

TEST(CarParts, InstallingWithoutASlotOrOntoAnOccupiedOneChangesNothing) {
  PartsWorld world;
  CarPartBase* loose = world.MakePart("Engine", Vec3(-5, 0.25f, 0), {.condition = CarCondition::Engine});
  loose->Place(true);
  EXPECT_FALSE(loose->IsPlaced());
  EXPECT_TRUE(world.log.Contains("touches no slot and names none"));

  // An id that matches no slot is logged with the part's ID, which the fixture builds as "part-"
  // plus the name, and the part stays loose.
  loose->AttachedID = "nowhere";
  loose->Place(true);
  EXPECT_FALSE(loose->IsPlaced());
  EXPECT_EQ(world.log.Count("Cannot find target for Part:part-Engine Attached:nowhere Engine"), 1);

  loose->AttachedID = "slot-engine";
  loose->Place(false);
  ASSERT_TRUE(loose->IsPlaced());
  // No wheel is on the car here: the engine and the fuel set by the fixture are enough for
  // CanStart.
  EXPECT_TRUE(world.conditions->CanStart());

  // A second engine saved on the same slot must not orphan the first.
  CarPartBase* second =
      world.MakePart("Engine", Vec3(5, 0.25f, 0), {.condition = CarCondition::Engine, .attachedId = "slot-engine"});
  second->Place(false);
  EXPECT_FALSE(second->IsPlaced());
  EXPECT_TRUE(second->HasBody());
  EXPECT_EQ(world.SlotNamed("Engine")->ContainedData(), loose);
  EXPECT_EQ(world.parts->Parts().size(), 1u);

  loose->Free();
  EXPECT_FALSE(world.conditions->CanStart());
  EXPECT_TRUE(world.parts->Parts().empty());
}

}  // namespace
}  // namespace PartsTests

// A slot marker of the tutorial on a car with real physics: it glows while
// its slot is empty, goes dark when a part is installed, and glows again when
// the part is taken off and lies in the slot loose.
#include "engine/render/Outline.h"
#include "game/tutorial/OutlineTutorial.h"
#include "game/tutorial/TutorialBase.h"
#include "game/tutorial/TutorialHighlightPlacement.h"
#include "tests/parts/PartsFixture.h"

namespace PartsTests {
namespace {

using Rustwind::Tutorial::TutorialBase;
using Rustwind::Tutorial::TutorialStep;

TEST(TutorialSlotMarker, GlowsUntilAPartIsInstalledAndAgainWhenItIsTakenOff) {
  Settings::DeleteKey(TutorialBase::TutorialKey);
  PartsWorld world;
  world.w.Make("Tutorial")->AddComponent<TutorialBase>();
  CarPlacementV2* slot = world.SlotNamed("WheelFL");

  GameObject* marker = world.w.Make("Marker FL", world.car);
  marker->SetActive(false);
  marker->GetTransform()->SetPosition(slot->GetTransform()->Position());
  auto* box = marker->AddComponent<BoxCollider>();
  box->SetIsTrigger(true);
  box->SetSize(Vec3(0.7f));
  auto* ghost = marker->AddComponent<MeshRenderer>();
  ghost->SetEnabled(false);
  auto* hint = marker->AddComponent<OutlineTutorial>();
  hint->MyStep = TutorialStep::Wheels;
  marker->AddComponent<TutorialHighlightPlacement>();
  marker->SetActive(true);
  auto glows = [&] {
    auto* outline = marker->GetComponent<Outline>();
    return outline && outline->Enabled() && ghost->Enabled();
  };
  world.Frames(2);
  EXPECT_TRUE(glows()) << "an empty slot of the current step";

  CarPartBase* wheel = world.MakePart("WheelFL", slot->GetTransform()->Position(),
                                      {.condition = CarCondition::WheelFrontLeft, .gravity = false});
  world.Frames(5);
  ASSERT_EQ(wheel->Target(), slot);
  EXPECT_TRUE(glows()) << "a loose part in the slot is not installed yet";

  wheel->Place(true);
  ASSERT_TRUE(wheel->IsPlaced());
  world.Frames(5);
  EXPECT_FALSE(glows()) << "a part sits in the slot";

  wheel->Free();
  world.Frames(5);
  EXPECT_FALSE(wheel->IsPlaced());
  EXPECT_TRUE(glows()) << "taken off again, lying loose in the slot";
}

}  // namespace
}  // namespace PartsTests

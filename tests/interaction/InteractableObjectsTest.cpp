// Sliding and turning draggables, toggles and click sounds.
#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioSource.h"
#include "tests/interaction/InteractionFixture.h"

namespace InteractionTests {
namespace {

TEST(Draggables, ASlidingLidMovesOnlyUpAndOnlyWithinItsOffset) {
  InteractionWorld s;
  GameObject* lid = s.w.Make("lid");
  // The lid is inactive while its position and limit are set, so it starts with both in place. The
  // limit is reached by its reflected name, so renaming that field means changing the string here
  // too.
  lid->SetActive(false);
  lid->GetTransform()->SetPosition(Vec3(1, 2, 3));
  auto* drag = lid->AddComponent<MoveDraggable>();
  InteractionWorld::SetField(drag, "_offsetMax", Vec3(0, 0.5f, 0));
  lid->SetActive(true);
  s.Frame();
  drag->OnDrag(Vec2(50, 0));  // sideways: nothing
  EXPECT_EQ(drag->TargetPosition(), Vec3(1, 2, 3));
  drag->OnDrag(Vec2(0, -5));  // down: never below the start
  EXPECT_EQ(drag->TargetPosition(), Vec3(1, 2, 3));
  // Ten upward drags push well past the limit. The target stops at the start height plus the
  // offset, 2 + 0.5 = 2.5.
  for (int i = 0; i < 10; ++i) drag->OnDrag(Vec2(0, 1));
  EXPECT_FLOAT_EQ(drag->TargetPosition().y, 2.5f);
  s.Frames(100);  // glides there and stays after the drag
  EXPECT_NEAR(lid->GetTransform()->Position().y, 2.5f, 1e-3f);
  EXPECT_FLOAT_EQ(lid->GetTransform()->Position().x, 1);
}

TEST(Draggables, ADoorTurnsOnlyAboutItsHingeWithinItsLimits) {
  const Vec3 lo(0), hi(0, 90, 0);
  // Replays the arithmetic of a drag without a scene. A delta of 2 gives 2 * 15 = 30 degrees,
  // applied to all three axes at once; ClampRotation then removes x and z, whose limits are both
  // 0. Because the axes mix, the remaining yaw is not simply 30, so the cases below check ranges.
  auto drag = [&](Quat q, float delta) {  // one drag frame, sens 15 degrees per unit
    const float a = Math::Clamp(delta * 15, -180, 180);
    return RotateDraggable::ClampRotation(q * Math::Euler(a, a, a), lo, hi);
  };
  // Reads the yaw as a signed angle, so that 359.99 counts as -0.01 and the comparisons around
  // zero hold. It also checks on every call that the other two axes stayed at rest.
  auto yaw = [](const Quat& q) {
    const Vec3 e = Math::EulerAngles(q);
    EXPECT_NEAR(Math::DeltaAngle(0, e.x), 0, 0.01f) << "only the hinge axis turns";
    EXPECT_NEAR(Math::DeltaAngle(0, e.z), 0, 0.01f) << "only the hinge axis turns";
    return Math::DeltaAngle(0, e.y);
  };
  struct Case {
    const char* name;
    std::vector<float> drags;  // pointer delta y per drag frame
    float minYaw, maxYaw;
  };
  // A delta of 4 asks for 60 degrees, so the second case would run far past 90 without the clamp.
  // The third goes up twice and then takes ten steps of -15, more than enough to return from the
  // 90 degree stop, and has to end at 0.
  const Case cases[] = {
      {"a little", {2}, 1, 89},
      {"against the stop", {4, 4, 4, 4, 4, 4}, 89.9f, 90.01f},
      {"back past the start", {4, 4, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, -0.01f, 0.01f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Quat q = Math::Identity();
    // Each clamped result is the input of the next drag, so overshoot is not stored up and a
    // reversal starts straight from the stop.
    for (float d : k.drags) q = drag(q, d);
    const float y = yaw(q);
    EXPECT_GE(y, k.minYaw);
    EXPECT_LE(y, k.maxYaw);
  }
  // An increment beyond 180 degrees counts as 180.
  EXPECT_EQ(drag(Math::Identity(), 100), drag(Math::Identity(), 12));

  // On an object: the drag turns it, a new drag snaps its target back to the start.
  InteractionWorld s;
  GameObject* door = s.w.Make("door");
  door->SetActive(false);
  auto* hinge = door->AddComponent<RotateDraggable>();
  InteractionWorld::SetField(hinge, "_maxAngles", hi);
  door->SetActive(true);
  hinge->BeginDrag(Vec2(0));
  hinge->OnDrag(Vec2(0, 2));
  // OnDrag only moves the target; the door itself follows over the next frames, so they have to
  // run before the two are compared.
  s.Frames(60);
  EXPECT_NEAR(yaw(door->GetTransform()->LocalRotation()), yaw(hinge->TargetRotation()), 0.1f);
  EXPECT_GT(yaw(door->GetTransform()->LocalRotation()), 1);
  hinge->BeginDrag(Vec2(0));
  EXPECT_EQ(hinge->TargetRotation(), Math::Identity());
}

TEST(Clickables, AToggleFlipsItsTargetAndReportsTheNewState) {
  InteractionWorld s;
  GameObject* lamp = s.w.Make("lamp");
  GameObject* sw = s.w.Make("switch");
  sw->SetActive(false);
  auto* toggle = sw->AddComponent<ClickableToggleActive>();
  InteractionWorld::SetRef(toggle, "_target", lamp);
  sw->SetActive(true);
  // The lamp starts active, so the first click switches it off and reports false. The list records
  // the state after each flip, not the one before.
  std::vector<bool> reports;
  toggle->OnInteract.Add([&](bool v) { reports.push_back(v); });
  toggle->Click();
  EXPECT_FALSE(lamp->ActiveSelf());
  toggle->Click();
  EXPECT_TRUE(lamp->ActiveSelf());
  EXPECT_EQ(reports, (std::vector<bool>{false, true}));
  // Tagged for aiming, down to its children; its own transform is the prompt point.
  EXPECT_EQ(sw->Tag(), kInteractableTag);
  EXPECT_EQ(toggle->PointTarget(), sw->GetTransform());
}

TEST(Clickables, AConditionSoundPlaysTheClipOfTheReport) {
  InteractionWorld s;
  GameObject* sw = s.w.Make("switch");
  // This child changes the prompt point: the toggle picks it over its own transform, which the
  // previous test gets without such a child.
  GameObject* target = s.w.Make("target", sw);
  sw->SetActive(false);
  auto* toggle = sw->AddComponent<ClickableToggleActive>();
  InteractionWorld::SetRef(toggle, "_target", s.w.Make("lamp"));
  auto* source = sw->AddComponent<AudioSource>();
  // The test never connects the sound to the toggle or to the audio source. Being on the same
  // object is what links the three.
  auto* sound = sw->AddComponent<ClickableAudioCondition>();
  const AudioClipPtr on = AudioClips::Get("ui_click"), off = AudioClips::Get("starter");
  InteractionWorld::SetField(sound, "_trueClip", on);
  InteractionWorld::SetField(sound, "_falseClip", off);
  sw->SetActive(true);
  EXPECT_EQ(toggle->PointTarget(), target->GetTransform()) << "the child named target";
  toggle->Click();  // lamp off
  // The first click turns the lamp off and reports false, which selects _falseClip; the second
  // reports true and brings up the other clip.
  EXPECT_EQ(source->Clip(), off);
  EXPECT_TRUE(source->IsPlaying());
  toggle->Click();
  EXPECT_EQ(source->Clip(), on);
}

}  // namespace
}  // namespace InteractionTests

// The prompt's fade, hide delay, glide, distance scale and progress circle.
#include "tests/interaction/InteractionFixture.h"

namespace InteractionTests {
namespace {

// Frames of the prompt alone, with the interaction manager switched off.
struct PromptOnly : InteractionWorld {
  // The manager sets the prompt's requested state itself from what it finds, and would compete
  // with the requests made in `Want`.
  PromptOnly() { manager->SetEnabled(false); }
  // The request is repeated before every frame, as a caller that asks continuously would do.
  void Want(bool show, int frames) {
    for (int i = 0; i < frames; ++i) {
      prompt->SetTargetActiveState(show);
      Frame();
    }
  }
};

TEST(Prompt, ShowsAtOnceAndHidesOnlyAfterTheDelayEveryTime) {
  PromptOnly p;
  p.Want(true, 1);  // a single frame's request
  EXPECT_TRUE(p.prompt->ProcessedActiveState());
  p.Want(false, 5);  // 0.1 s: still in force, opacity still rising
  EXPECT_TRUE(p.prompt->ProcessedActiveState());
  // Six frames of 0.02 s have passed, the shown one and five in the delay. With a fade of 0.2 s
  // the opacity can have reached about 0.6.
  EXPECT_GT(p.group->Alpha(), 0.4f);
  p.Want(false, 1);  // past 0.1 s
  EXPECT_FALSE(p.prompt->ProcessedActiveState());
  const float peak = p.group->Alpha();
  p.Want(false, 2);
  EXPECT_LT(p.group->Alpha(), peak);

  p.Want(true, 20);
  EXPECT_FLOAT_EQ(p.group->Alpha(), 1.0f);  // a full fade takes 0.2 s
  p.Want(false, 2);                         // looking away for 0.04 s and back
  p.Want(true, 1);
  EXPECT_TRUE(p.prompt->ProcessedActiveState());
  // The next hide gets the whole delay again.
  p.Want(false, 5);
  // The two earlier hidden frames must not count. Added to these five they would make 0.14 s, past
  // the delay, and the prompt would already be off.
  EXPECT_TRUE(p.prompt->ProcessedActiveState());
  p.Want(false, 1);
  EXPECT_FALSE(p.prompt->ProcessedActiveState());
  p.Want(false, 20);
  EXPECT_FLOAT_EQ(p.group->Alpha(), 0.0f);
}

// The expected scales fit distance / 4 capped at 1: 2 gives 0.5, 4 gives just 1, and 9 stays at 1.
TEST(Prompt, GlidesToItsTargetAndShrinksWhenTheCameraIsClose) {
  struct Case {
    float distance, scale;
  };
  for (const Case k : {Case{2, 0.5f}, Case{4, 1}, Case{9, 1}}) {
    SCOPED_TRACE(k.distance);
    PromptOnly p;
    // 100 frames are 2 s, long enough for the glide to come within a thousandth of the target.
    for (int i = 0; i < 100; ++i) {
      p.prompt->UpdateInfo({.ShowText = true, .TextInfo = "x"}, Vec3(0, 0, k.distance));
      p.Want(true, 1);
    }
    EXPECT_NEAR(glm::distance(p.widget->GetTransform()->Position(), Vec3(0, 0, k.distance)), 0, 1e-3f);
    EXPECT_NEAR(p.widget->UI()->LocalScale().x, k.scale, 1e-3f);
  }
}

TEST(Prompt, ParentedToACarItKeepsItsPlaceOnTheCar) {
  PromptOnly p;
  GameObject* car = p.w.Make("car");
  p.prompt->SetParent(car->GetTransform());
  for (int i = 0; i < 60; ++i) {
    car->GetTransform()->SetPosition(Vec3(i * 0.5f, 0, 0));  // 25 m/s
    // The target is given in world space and moves 0.5 per frame, but in the car's space it is the
    // fixed point (0, 1, 2). A glide done in world space would trail behind, so the local position
    // is what gets compared.
    p.prompt->UpdateInfo({.ShowText = true}, car->GetTransform()->TransformPoint(Vec3(0, 1, 2)));
    p.Want(true, 1);
  }
  EXPECT_NEAR(glm::distance(p.widget->GetTransform()->LocalPosition(), Vec3(0, 1, 2)), 0, 1e-3f);
  p.prompt->SetParent(nullptr);
  EXPECT_EQ(p.widget->GetTransform()->Parent(), nullptr);
}

TEST(Prompt, TheWidgetShowsTheTextAndAClampedCircle) {
  PromptOnly p;
  struct Case {
    float progress, shown;
  };
  for (const Case k : {Case{1.3f, 1}, Case{-0.2f, 0}, Case{0.25f, 0.25f}}) {
    p.widget->SetState({.ShowText = true, .TextInfo = "Hold<br>lid", .ShowProgress = true, .Progress = k.progress});
    EXPECT_FLOAT_EQ(p.fill->Value(), k.shown);
    // The circle is drawn by scaling the first child, which has to follow the clamped value and
    // not the raw one.
    EXPECT_FLOAT_EQ(p.fill->GetTransform()->GetChild(0)->LocalScale().x, k.shown);
  }
  EXPECT_EQ(p.PromptText(), "Hold<br>lid");
  EXPECT_TRUE(p.fill->GetGameObject()->ActiveSelf());
  p.widget->SetState({.ShowText = false, .TextInfo = "y"});
  EXPECT_EQ(p.PromptText(), "y") << "the text flag is not consulted";
  EXPECT_FALSE(p.fill->GetGameObject()->ActiveSelf());
}

}  // namespace
}  // namespace InteractionTests

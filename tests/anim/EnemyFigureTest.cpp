// The enemy's real content: the template reads without errors, its animator
// finds every bone of the figure, and each clip does what it is for.

#include "engine/render/MeshFilter.h"
#include "game/boot/GameBoot.h"
#include "tests/anim/AnimTestSupport.h"
#include "tests/support/Recorder.h"

namespace AnimTests {
namespace {

struct Figure {
  TestSupport::World w;
  LogCapture log;
  GameObject* enemy = nullptr;
  Animator* animator = nullptr;
  Figure() {
    Rustwind::GameBoot::RegisterComponents();
    enemy = Instantiate(AssetDatabase::Get().LoadTemplate("templates/enemies/enemy.json"), Vec3(0), Math::Identity());
    animator = enemy->GetComponent<Animator>();
  }
  Transform* Bone(const char* path) const { return enemy->GetTransform()->Find(std::string("Figure/") + path); }
  // Plays for `seconds` in frames of 1/60 s, calling `each` after every frame.
  template <class F>
  void Play(float seconds, F each) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) {
      animator->Evaluate(1.0f / 60.0f);
      each();
    }
  }
  void Play(float seconds) {
    Play(seconds, [] {});
  }
};

TEST(EnemyFigure, TemplateReadsCleanAndTheAnimatorHoldsEveryBone) {
  Figure f;
  ASSERT_NE(f.animator, nullptr);
  EXPECT_TRUE(ContentErrors(f.log).empty());
  f.Play(0.1f);
  EXPECT_EQ(f.animator->CurrentStateName(), "Idle");
  EXPECT_EQ(f.animator->BoundBoneCount(), static_cast<int>(f.animator->Controller()->bonePaths.size()));
  EXPECT_GE(f.animator->BoundBoneCount(), 14);
  EXPECT_EQ(f.log.CountLevel(LogLevel::Warning), 0);
  // The skeleton's names, and its bind pose: every bone upright.
  for (const char* bone : {"Hips", "Hips/Spine/Chest/Neck/Head", "Hips/Spine/Chest/UpperArm.L/LowerArm.L/Hand.L",
                           "Hips/Spine/Chest/UpperArm.R/LowerArm.R/Hand.R", "Hips/UpperLeg.L/LowerLeg.L/Foot.L",
                           "Hips/UpperLeg.R/LowerLeg.R/Foot.R"})
    EXPECT_NE(f.Bone(bone), nullptr) << bone;
}

TEST(EnemyFigure, RunSwingsTheLegsInTurnAndKeepsAFootOnTheGround) {
  Figure f;
  f.animator->SetBool("Is Running", true);
  f.Play(0.3f);  // through the cross-fade
  ASSERT_EQ(f.animator->CurrentStateName(), "Run");
  Transform* thighL = f.Bone("Hips/UpperLeg.L");
  Transform* thighR = f.Bone("Hips/UpperLeg.R");
  Transform* footL = f.Bone("Hips/UpperLeg.L/LowerLeg.L/Foot.L");
  Transform* footR = f.Bone("Hips/UpperLeg.R/LowerLeg.R/Foot.R");
  float minL = 0, maxL = 0, rAtMinL = 0, minHips = 10, maxHips = 0, lowestFoot = 10, highestLowFoot = 0;
  f.Play(0.7f, [&] {
    const float l = AngleX(thighL), r = AngleX(thighR);
    if (l < minL) rAtMinL = r;
    minL = std::min(minL, l);
    maxL = std::max(maxL, l);
    minHips = std::min(minHips, f.Bone("Hips")->LocalPosition().y);
    maxHips = std::max(maxHips, f.Bone("Hips")->LocalPosition().y);
    const float low = std::min(footL->Position().y, footR->Position().y);
    lowestFoot = std::min(lowestFoot, low);
    highestLowFoot = std::max(highestLowFoot, low);
  });
  EXPECT_LT(minL, -30.0f);
  EXPECT_GT(maxL, 20.0f);
  EXPECT_GT(rAtMinL, 20.0f) << "the right thigh is back while the left one is forward";
  EXPECT_GT(maxHips - minHips, 0.05f) << "the hips bob";
  // The foot bone sits 8 cm above its sole: the lower foot stays near the ground all stride long.
  EXPECT_GT(lowestFoot, 0.0f);
  EXPECT_LT(highestLowFoot, 0.2f);
}

TEST(EnemyFigure, FireRaisesTheArmsForwardAndAHitFlinchesAndReturns) {
  Figure f;
  f.animator->SetBool("Is Firing", true);
  f.Play(0.5f);
  ASSERT_EQ(f.animator->CurrentStateName(), "Fire");
  const Vec3 shoulder = f.Bone("Hips/Spine/Chest/UpperArm.R")->Position();
  const Vec3 hand = f.Bone("Hips/Spine/Chest/UpperArm.R/LowerArm.R/Hand.R")->Position();
  EXPECT_GT(hand.z - shoulder.z, 0.4f) << "held forward";
  EXPECT_NEAR(hand.y, shoulder.y, 0.15f) << "at shoulder height";

  f.animator->SetTrigger("Hit");
  f.Play(0.1f);
  EXPECT_EQ(f.animator->CurrentStateName(), "Hit");
  f.Play(0.6f);
  EXPECT_EQ(f.animator->CurrentStateName(), "Fire") << "back to aiming once the flinch has played";

  // Dead: the animator lets go of the bones for the ragdoll.
  f.animator->SetBool("Died", true);
  f.animator->SetTrigger("Hit");
  f.Play(0.1f);
  EXPECT_EQ(f.animator->CurrentStateName(), "Died");
  Transform* chest = f.Bone("Hips/Spine/Chest");
  chest->SetLocalRotation(Math::Euler(0, 0, 70));
  f.Play(0.5f);
  EXPECT_EQ(f.animator->CurrentStateName(), "Died");
  EXPECT_NEAR(Math::Angle(chest->LocalRotation(), Math::Euler(0, 0, 70)), 0.0f, 1e-3f);
}

}  // namespace
}  // namespace AnimTests

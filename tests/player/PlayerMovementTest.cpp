// The player's body on a static floor: ground check, walking speeds and jumps.

#include <cmath>

#include "engine/physics/Physics.h"
#include "tests/player/PlayerFixture.h"

namespace PlayerTests {
namespace {

class PlayerMovementTest : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    MakeFloor();
    player = MakePlayer(true);
    w.Frames(30, 0.02f);  // settle on the floor
  }
  float HorizontalSpeed() const {
    const Vec3 v = player->Body()->Velocity();
    return std::sqrt(v.x * v.x + v.z * v.z);
  }
  FPSController* player = nullptr;
};

TEST_F(PlayerMovementTest, StandsGroundedOnTheFloor) {
  ASSERT_TRUE(player->IsGrounded());
  EXPECT_NEAR(player->GetTransform()->Position().y, 1.0f, 0.05f);
  EXPECT_EQ(player->GroundHit().collider->GetGameObject()->Name(), "Floor");
}

TEST_F(PlayerMovementTest, WalkingSpeedFollowsInputSprintAndStamina) {
  struct Case {
    const char* name;
    Vec2 move;
    bool sprint;
    float stamina;
    float speed;  ///< target horizontal speed (m/s)
  } cases[] = {
      {"walk", {0, 1}, false, 100, 5},
      {"sprint", {0, 1}, true, 100, 7.5f},
      {"sprint on empty stamina", {0, 1}, true, 0.5f, 5},
      {"diagonal is not normalised", {1, 1}, false, 100, 5 * std::sqrt(2.0f)},
      {"half stick", {0.5f, 0}, false, 100, 2.5f},
  };
  // Each step sets the target speed, then ground drag 1 scales it by 1 / (1 + 0.02).
  const float drag = 1 / 1.02f;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    player->SetStamina(k.stamina);
    player->HandleInput(InputState{.Move = k.move, .Sprint = k.sprint});
    w.Frames(10, 0.02f);
    EXPECT_NEAR(HorizontalSpeed(), k.speed * drag, 0.15f);
  }
}

TEST_F(PlayerMovementTest, TinyInputAppliesNoForceAndTheBodyCoasts) {
  player->HandleInput(InputState{.Move = {0, 1}});
  w.Frames(10, 0.02f);
  const float moving = HorizontalSpeed();
  player->HandleInput(InputState{.Move = {0.06f, 0.08f}});  // length 0.1
  w.Frames(10, 0.02f);
  EXPECT_LT(HorizontalSpeed(), moving * 0.9f);  // slowed by drag alone
  EXPECT_GT(HorizontalSpeed(), 1.0f);
}

TEST_F(PlayerMovementTest, WalksAlongItsYaw) {
  player->HandleInput(InputState{.Look = {90, 0}});
  w.Frames(1, 0.02f);
  player->HandleInput(InputState{.Move = {0, 1}});
  w.Frames(10, 0.02f);
  const Vec3 v = player->Body()->Velocity();
  EXPECT_GT(v.x, 4.5f);  // turned right: forward is +X
  EXPECT_NEAR(v.z, 0, 0.1f);
}

TEST_F(PlayerMovementTest, JumpReachesItsHeightAndAJumpPressedInTheAirIsLost) {
  const float y0 = player->GetTransform()->Position().y;
  player->HandleInput(InputState{.JumpInvoke = true});
  w.Frames(1, 0.02f);
  EXPECT_FALSE(player->IsGrounded());
  EXPECT_NEAR(player->Body()->Velocity().y, std::sqrt(2 * 9.81f * 2), 0.3f);

  float apex = y0;
  bool pressedInAir = false;
  for (int i = 0; i < 150; ++i) {
    if (!pressedInAir && i == 20) {
      player->HandleInput(InputState{.JumpInvoke = true});  // airborne: forgotten at the end of the frame
      pressedInAir = true;
    }
    w.Frames(1, 0.02f);
    apex = std::max(apex, player->GetTransform()->Position().y);
  }
  EXPECT_NEAR(apex - y0, 2.0f, 0.25f);
  EXPECT_TRUE(player->IsGrounded());
  EXPECT_NEAR(player->GetTransform()->Position().y, y0, 0.05f);  // landed once, no second jump
}

// Pressing jump every 8 frames must not climb: only the floor counts as ground,
// never the player's own capsule, whichever layers the scene's mask takes in.
// Frames shorter than the physics step with interpolation, as the game runs.
TEST_F(PlayerMovementTest, RepeatedJumpsNeverClimbWhateverTheGroundMaskSees) {
  struct Case {
    const char* name;
    int layer;
    uint32_t mask;
  } cases[] = {
      {"own layer outside the mask", kPlayerLayer, 1u << Layers::kDefault},
      {"the game scene: default layer, default mask", Layers::kDefault, Layers::kDefaultRaycastLayers},
      {"every layer", kPlayerLayer, Layers::kAllLayers},
  };
  player->Body()->SetInterpolation(RigidbodyInterpolation::Interpolate);
  const Vec3 start(-1, 1, -14);  // where the game scene puts the player
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    player->GetGameObject()->SetLayer(k.layer);
    player->SetGroundMask(k.mask);
    player->GetTransform()->SetPosition(start);
    player->Body()->SetVelocity(Vec3(0));
    w.Frames(30, 0.02f);
    ASSERT_TRUE(player->IsGrounded());
    EXPECT_EQ(player->GroundHit().collider->GetGameObject()->Name(), "Floor");

    float apex = start.y;
    for (int i = 0; i < 300; ++i) {
      if (i % 8 == 0) player->HandleInput(InputState{.JumpInvoke = true});
      else player->HandleInput(InputState{});
      w.Frames(1, 1.0f / 60.0f);
      apex = std::max(apex, player->GetTransform()->Position().y);
    }
    EXPECT_LT(apex - start.y, 2.3f);  // one jump's height at most, however often pressed
  }
}

}  // namespace
}  // namespace PlayerTests

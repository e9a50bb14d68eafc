// Footsteps on a real walking body: a step per stretch of distance, the clip
// chosen by the ground under the feet, none in the air and none in a car.

#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioSystem.h"
#include "game/player/Footsteps.h"
#include "tests/player/PlayerFixture.h"
#include "tests/vehicle/VehicleFixture.h"

namespace PlayerTests {
namespace {

struct SilentDevice {
  SilentDevice() { AudioSystem::SetDeviceEnabled(false); }
  ~SilentDevice() { AudioSystem::SetDeviceEnabled(true); }
};

AudioClipPtr Clip(const std::string& name) { return AudioClips::Get(name); }

class FootstepsTest : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    // Desert ground, crossed by a road strip along x between z = -4 and 4.
    GameObject* ground = w.Make("Ground Collider");
    ground->GetTransform()->SetPosition(Vec3(0, -0.5f, 0));
    ground->AddComponent<BoxCollider>()->SetSize(Vec3(200, 1, 200));
    GameObject* road = w.Make("Road");
    road->GetTransform()->SetPosition(Vec3(0, -0.49f, 0));
    road->AddComponent<BoxCollider>()->SetSize(Vec3(200, 1, 8));

    player = MakePlayer(true, {0, 1.0f, -20});
    GameObject* feet = w.Make("Footsteps", player->GetGameObject());
    feet->SetActive(false);
    source = feet->AddComponent<AudioSource>();
    steps = feet->AddComponent<Footsteps>();
    steps->SetDistancePeriod(1.0f);
    steps->SetRandomRanges({1, 1}, {0.95f, 1.05f}, {0.8f, 1});  // an even rhythm to count
    steps->SetClips({Clip("footstep_1"), Clip("footstep_2"), Clip("footstep_3")});
    steps->SetSurfaces({{"Road", {Clip("footstep_road_1"), Clip("footstep_road_2")}}});
    feet->SetActive(true);
    w.Frames(30);  // settle on the ground
  }

  struct Step {
    AudioClipPtr clip;
    float z;
  };
  // Frames of walking with the given input; the steps heard, with where they fell.
  std::vector<Step> Walk(int frames, InputState input = {.Move = {0, 1}}) {
    std::vector<Step> heard;
    for (int f = 0; f < frames; ++f) {
      const float before = steps->DistanceTimer();
      player->HandleInput(input);
      input.JumpInvoke = false;
      w.Frames(1);
      if (steps->DistanceTimer() < before) heard.push_back({steps->LastClip(), player->GetTransform()->Position().z});
    }
    return heard;
  }

  SilentDevice silent;
  FPSController* player = nullptr;
  AudioSource* source = nullptr;
  Footsteps* steps = nullptr;
};

TEST_F(FootstepsTest, StepsFallEveryStretchOfDistanceWithTheGroundsClipsInTurn) {
  // From z = -20 across the road (-4..4) and beyond, at walking speed.
  const float z0 = player->GetTransform()->Position().z;
  const std::vector<Step> heard = Walk(400);
  const float walked = player->GetTransform()->Position().z - z0;
  ASSERT_GT(walked, 30.0f);
  // About one step a metre, and each one a sound of its own.
  EXPECT_NEAR(static_cast<float>(heard.size()), walked / 1.0f, walked * 0.12f);
  for (size_t i = 1; i < heard.size(); ++i) EXPECT_NEAR(heard[i].z - heard[i - 1].z, 1.05f, 0.2f) << i;
  EXPECT_TRUE(source->IsPlaying());

  std::vector<AudioClipPtr> dirt, road;
  for (const Step& s : heard) {
    if (s.z > -3.5f && s.z < 3.5f) road.push_back(s.clip);
    else if (s.z < -4.5f || s.z > 4.5f) dirt.push_back(s.clip);
  }
  ASSERT_GE(road.size(), 4u);
  ASSERT_GE(dirt.size(), 10u);
  // The first step of all plays the second clip; then each set in turn.
  EXPECT_EQ(heard.front().clip, Clip("footstep_2"));
  EXPECT_EQ(dirt[1], Clip("footstep_3"));
  EXPECT_EQ(dirt[2], Clip("footstep_1"));
  for (const AudioClipPtr& c : road) EXPECT_TRUE(c == Clip("footstep_road_1") || c == Clip("footstep_road_2"));
  EXPECT_NE(road[0], road[1]);
  for (const AudioClipPtr& c : dirt) EXPECT_EQ(c->Name().rfind("footstep_road", 0), std::string::npos);

  // Sprinting covers ground faster but the rhythm stays one step a metre;
  // the speed multiplier makes the steps shorter.
  for (auto [multiplier, sprint] : {std::pair{1.0f, true}, std::pair{2.0f, false}}) {
    steps->SetSpeedMultiplier(multiplier);
    const float from = player->GetTransform()->Position().z;
    const size_t n = Walk(200, {.Move = {0, 1}, .Sprint = sprint}).size();
    const float metres = player->GetTransform()->Position().z - from;
    EXPECT_NEAR(static_cast<float>(n) / metres, multiplier, 0.15f * multiplier) << "sprint " << sprint;
  }
}

TEST_F(FootstepsTest, WithOneClipEveryStepPlaysIt) {
  steps->SetClips({Clip("footstep_4")});
  steps->SetSurfaces({});
  const std::vector<Step> heard = Walk(120);
  ASSERT_GE(heard.size(), 8u);
  for (const Step& s : heard) EXPECT_EQ(s.clip, Clip("footstep_4"));
  EXPECT_EQ(steps->Index(), 0);
}

TEST_F(FootstepsTest, InTheAirTheDistanceBuildsUpAndTheStepFallsOnLanding) {
  steps->SetDistancePeriod(2.0f);
  Walk(5);
  const std::vector<Step> inAir = Walk(40, {.Move = {0, 1}, .JumpInvoke = true});  // a 2 m jump lasts about 1.3 s
  ASSERT_FALSE(player->IsGrounded());
  EXPECT_TRUE(inAir.empty());
  EXPECT_GT(steps->DistanceTimer(), 2.0f);  // well past the period, still waiting for the ground
  // Nothing until the feet touch down; the first grounded frame plays the step.
  int frames = 0;
  while (Walk(1).empty() && frames < 100) {
    ASSERT_FALSE(player->IsGrounded()) << "landed without a step";
    ++frames;
  }
  EXPECT_TRUE(player->IsGrounded());
  EXPECT_GT(frames, 5);
  EXPECT_TRUE(source->IsPlaying());
}

TEST_F(FootstepsTest, ASeatedPlayerRiddenAlongMakesNoSteps) {
  VehicleTests::Car car = VehicleTests::MakeCar({.physics = true, .position = {10, 1.5f, -20}});
  car.body->SetUseGravity(false);
  const float timer = steps->DistanceTimer();
  car.seat->OnClick();
  ASSERT_TRUE(player->IsInCar);
  for (int f = 0; f < 100; ++f) {
    car.body->SetVelocity(Vec3(0, 0, 10));
    w.Frames(1);
  }
  EXPECT_GT(car.Z(), -12.0f);  // the car went 10 m with the player in it
  EXPECT_EQ(steps->DistanceTimer(), timer);
  EXPECT_EQ(steps->LastClip(), nullptr);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(FootstepsTest, MissingClipsOrBodyAreReportedOnceAndNothingBreaks) {
  steps->SetClips({});
  steps->SetSurfaces({{"", {Clip("footstep_road_1")}}});  // an empty ground text matches nothing
  log.Clear();
  EXPECT_FALSE(Walk(120).empty());        // the rhythm goes on ...
  EXPECT_EQ(steps->LastClip(), nullptr);  // ... with nothing to play
  EXPECT_FALSE(source->IsPlaying());
  int warnings = 0;
  for (const auto& line : log.Lines())
    if (line.text.find("[Footsteps]") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1);

  // A step component with neither a source nor a walker.
  GameObject* stray = w.Make("Stray");
  stray->AddComponent<Footsteps>();
  w.Frames(5);
  EXPECT_TRUE(log.Contains("[Footsteps] Stray: no AudioSource found"));
}

}  // namespace
}  // namespace PlayerTests

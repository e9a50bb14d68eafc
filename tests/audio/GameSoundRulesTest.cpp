// The figures a player hears, on the real content through the offline
// capture: the engine carries on a small speaker and sounds its load, its
// pitch answers the throttle within a second, the tyres follow the speed,
// steps on the road have body, a shot stands above a revving engine, nothing
// clips, and the pause menu silences the car.

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "game/ui/PauseUI.h"
#include "tests/audio/GameSoundScenes.h"
#include "tests/audio/WaveAnalysis.h"

namespace {

using namespace AudioTest;
using Engine::AudioSystem;

constexpr int kRate = AudioSystem::kCaptureRate;

double Loud(const Render& r) { return Dbfs(LoudestRms(r.lr, 2 * kRate)); }
double Centroid(const Render& r) { return SpectralCentroid(MonoOf(r.lr), kRate); }
double HpLoss(const Render& r) { return HighPassLoss(MonoOf(r.lr), kRate); }

TEST(GameSoundRules, TheEngineCarriesOnAPhoneSpeakerAndLoadMakesItLouderAndBrighter) {
  GameSoundScenes scenes;
  ASSERT_TRUE(scenes.Ready());
  Engine::AudioSource* engine = nullptr;
  float fullPitch = 0;
  const Render idle = scenes.Idle();
  if (scenes.CarSounds()) engine = scenes.CarSounds()->EngineSource();
  ASSERT_NE(engine, nullptr);
  const float idlePitch = engine->Pitch();
  const Render half = scenes.Throttle(0.5f, 3, "half", "");
  const Render full = scenes.Throttle(1.0f, 3, "full", "", &fullPitch);
  ASSERT_FALSE(idle.lr.empty());
  RecordProperty("idle_hp500_loss_db", std::to_string(HpLoss(idle)));
  EXPECT_LE(HpLoss(idle), 6.0);
  EXPECT_LE(HpLoss(full), 6.0);
  EXPECT_GT(Dbfs(Rms(half.lr)), Dbfs(Rms(idle.lr)) + 1.5);
  EXPECT_GT(Dbfs(Rms(full.lr)), Dbfs(Rms(half.lr)) + 1.5);
  // Brighter than the pitch alone makes it: the centroid over the pitch the
  // render ended at grows with load.
  EXPECT_GT(Centroid(full) / fullPitch, 1.2 * Centroid(idle) / idlePitch);
  for (const Render* r : {&idle, &half, &full}) EXPECT_EQ(ClippedSamples(r->lr), 0u) << r->name;
}

TEST(GameSoundRules, ThePitchAnswersTheThrottleWithinASecondBothWays) {
  GameSoundScenes scenes;
  ASSERT_TRUE(scenes.Ready());
  scenes.Idle();
  Rustwind::CarAudio* audio = scenes.CarSounds();
  Engine::AudioSource* engine = audio->EngineSource();
  const float minPitch = E2E::FloatField(audio, "_minPitch"), maxPitch = E2E::FloatField(audio, "_maxPitch");
  const float idle = engine->Pitch();
  ASSERT_NEAR(idle, minPitch, 0.01f);
  struct Case {
    float throttle;
    float from;
  };
  for (const Case c : {Case{0.5f, idle}, Case{1.0f, idle}}) {
    scenes.Game().Key(Engine::KeyCode::Space, true);
    scenes.Game().Input().InjectGamepadStick(0, {0, c.throttle});
    scenes.Frames(1);
    // The power asked for, as the controller reads the stick.
    const float target = minPitch + (maxPitch - minPitch) * scenes.Car()->GetRelativeEngineValue();
    ASSERT_GT(target, c.from + 0.3f);
    scenes.Frames(59);
    EXPECT_GE(engine->Pitch() - c.from, 0.9f * (target - c.from)) << "throttle " << c.throttle;
    // And back down once it is let go.
    const float high = engine->Pitch();
    scenes.Game().Input().InjectGamepadStick(0, {0, 0});
    scenes.Frames(60);
    EXPECT_LE(engine->Pitch() - idle, 0.1f * (high - idle)) << "throttle " << c.throttle;
    scenes.Game().Key(Engine::KeyCode::Space, false);
    scenes.Frames(60);
  }
}

TEST(GameSoundRules, TheRollingSoundGrowsLouderAndHigherWithSpeed) {
  GameSoundScenes scenes;
  ASSERT_TRUE(scenes.Ready());
  scenes.Idle();
  Rustwind::CarControllerV2* car = scenes.Car();
  Engine::AudioSource* rolling = scenes.CarSounds()->MovingSource();
  float volumeAt40 = -1, pitchAt40 = -1;
  scenes.Game().Key(Engine::KeyCode::W, true);
  for (int i = 0; i < 60 * 30 && car->GetSpeedKmH() < 80; ++i) {
    scenes.Frames(1);
    if (volumeAt40 < 0 && car->GetSpeedKmH() >= 40) {
      volumeAt40 = rolling->Volume();
      pitchAt40 = rolling->Pitch();
    }
  }
  scenes.Game().Key(Engine::KeyCode::W, false);
  ASSERT_GE(car->GetSpeedKmH(), 80.0f);
  ASSERT_GT(volumeAt40, 0.0f);
  EXPECT_TRUE(rolling->IsPlaying());
  EXPECT_GT(rolling->Volume(), 1.4f * volumeAt40);
  EXPECT_GT(rolling->Pitch(), pitchAt40 + 0.1f);
}

TEST(GameSoundRules, RoadStepsHaveBodyAndTheDesertKeepsItsCrunch) {
  GameSoundScenes scenes;
  ASSERT_TRUE(scenes.Ready());
  const Render desert = scenes.StepsOnDesert();
  const Render road = scenes.StepsOnRoad();
  RecordProperty("road_centroid_hz", std::to_string(Centroid(road)));
  RecordProperty("desert_centroid_hz", std::to_string(Centroid(desert)));
  EXPECT_GT(Loud(road), -40.0);  // steps were heard at all
  EXPECT_LT(Centroid(road), 3000.0);
  // Crunch: noise in the upper mids, little lost on a small speaker.
  EXPECT_GT(Centroid(desert), 1500.0);
  EXPECT_LT(HpLoss(desert), 4.0);
}

TEST(GameSoundRules, AShotStandsAboveTheFullThrottleEngineAndTheMixNeverClips) {
  GameSoundScenes scenes;
  ASSERT_TRUE(scenes.Ready());
  const Render shot = scenes.Gunshot();
  const Render full = scenes.Throttle(1.0f, 3, "full", "");
  const Render mix = scenes.Mix80WithShot();
  RecordProperty("shot_over_engine_db", std::to_string(Loud(shot) - Loud(full)));
  EXPECT_GE(Loud(shot) - Loud(full), 6.0);
  EXPECT_GE(Dbfs(Peak(shot.lr)) - Dbfs(Peak(full.lr)), 6.0);
  // In the mix the shot is the loudest moment, and the limiter kept it under full scale.
  ASSERT_GT(mix.lr.size(), 2u * kRate * 2);
  const std::vector<float> beforeShot(mix.lr.begin(), mix.lr.begin() + 2 * kRate * 95 / 100);
  EXPECT_GT(Loud(mix), Dbfs(LoudestRms(beforeShot, 2 * kRate)) + 3.0);
  EXPECT_LT(Peak(mix.lr), 1.0f);
  EXPECT_EQ(ClippedSamples(mix.lr), 0u);
}

TEST(GameSoundRules, ThePauseMenuSilencesTheCarAndClosingItBringsItBack) {
  GameSoundScenes scenes;
  ASSERT_TRUE(scenes.Ready());
  const Render idle = scenes.Idle();
  ASSERT_GT(Loud(idle), -40.0);
  scenes.Game().Key(Engine::KeyCode::Tab, true);
  scenes.Frames(1);
  scenes.Game().Key(Engine::KeyCode::Tab, false);
  scenes.Frames(5);
  ASSERT_TRUE(Rustwind::PauseUI::Instance() && Rustwind::PauseUI::Instance()->IsPause());
  scenes.Take("", "");
  scenes.Frames(60);
  const Render paused = scenes.Take("paused", "");
  EXPECT_LT(Loud(paused), -70.0);
  EXPECT_TRUE(scenes.CarSounds()->SoundsPaused());

  scenes.Game().Key(Engine::KeyCode::Tab, true);
  scenes.Frames(1);
  scenes.Game().Key(Engine::KeyCode::Tab, false);
  scenes.Frames(5);
  ASSERT_FALSE(Rustwind::PauseUI::Instance()->IsPause());
  scenes.Take("", "");
  scenes.Frames(60);
  EXPECT_NEAR(Loud(scenes.Take("again", "")), Loud(idle), 3.0);
  EXPECT_TRUE(scenes.CarSounds()->EngineSource()->IsPlaying());
}

}  // namespace

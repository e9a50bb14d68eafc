// The master bus, heard through the offline capture: the limiter keeps a pile
// of loud sounds under full scale and lets go once they fade, and the
// service's pause holds every voice, keeping each one's own pause apart.
#include <gtest/gtest.h>

#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "tests/audio/WaveAnalysis.h"

using namespace Engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;

class MasterBus : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject::Create("Head")->AddComponent<AudioListener>();
    ASSERT_TRUE(audio.IsCapturing());
  }
  AudioSource* Source(const char* clip, bool loop = false) {
    AudioSource* s = GameObject::Create(clip)->AddComponent<AudioSource>();
    s->SetClip(AudioClips::Get(clip));
    s->SetLoop(loop);
    return s;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Tick(kDt);
  }
  std::vector<float> Take() {
    std::vector<float> lr = audio.Captured();
    audio.ClearCapture();
    return lr;
  }
  struct CaptureOn {  // before the service is made
    CaptureOn() { AudioSystem::SetCaptureEnabled(true); }
    ~CaptureOn() { AudioSystem::SetCaptureEnabled(false); }
  } capture;
  Runtime rt;
  AudioSystem& audio = rt.Service<AudioSystem>();
};

TEST_F(MasterBus, TheLimiterKeepsLoudSoundsTogetherUnderFullScaleAndLetsGoAfter) {
  AudioSource* engine = Source("engine_loop", true);
  engine->Play();
  Frames(30);
  const std::vector<float> alone = Take();
  EXPECT_FLOAT_EQ(audio.LimiterGain(), 1.0f);  // one sound alone is left as it is

  // Six shots at once over the engine would reach several times full scale.
  AudioSource* gun = Source("gunshot");
  for (int i = 0; i < 6; ++i) gun->PlayOneShot(gun->Clip());
  EXPECT_LT(audio.LimiterGain(), 0.3f);  // lowered before the shots are first mixed
  Frames(30);
  const std::vector<float> shots = Take();
  EXPECT_EQ(AudioTest::ClippedSamples(shots), 0u);
  EXPECT_LE(AudioTest::Peak(shots), AudioSystem::kLimiterCeiling);
  EXPECT_GT(AudioTest::Peak(shots), 0.25f);  // lowered, not silenced

  Frames(120);  // the shots' tails end, the limiter recovers
  EXPECT_FLOAT_EQ(audio.LimiterGain(), 1.0f);
  Take();
  Frames(30);
  EXPECT_NEAR(AudioTest::Rms(Take()), AudioTest::Rms(alone), 0.1f * AudioTest::Rms(alone));
}

TEST_F(MasterBus, PausingTheServiceHoldsEveryVoiceAndKeepsTheirOwnPauses) {
  AudioSource* engine = Source("engine_loop", true);
  AudioSource* wind = Source("wind", true);
  engine->Play();
  wind->Play();
  wind->Pause();  // paused by the game before the app went away
  Frames(10);
  const float engineAt = engine->PlaybackTime();

  audio.SetPaused(true);
  EXPECT_TRUE(audio.Paused());
  Take();
  AudioSource* gun = Source("gunshot");
  gun->Play();  // started while paused: waits too
  Frames(30);
  EXPECT_LT(AudioTest::Peak(Take()), 1e-4f);
  EXPECT_NEAR(engine->PlaybackTime(), engineAt, 0.02f);

  audio.SetPaused(false);
  Frames(10);
  EXPECT_GT(engine->PlaybackTime(), engineAt + 0.1f);
  EXPECT_TRUE(gun->IsPlaying());
  EXPECT_GT(gun->PlaybackTime(), 0.1f);
  EXPECT_FALSE(wind->IsPlaying());  // still paused by the game
  wind->UnPause();
  Frames(5);
  EXPECT_TRUE(wind->IsPlaying());
}

}  // namespace

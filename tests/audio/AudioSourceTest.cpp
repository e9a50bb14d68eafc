// Sources, one-shots and listeners as game code drives them, with and without a device.
#include <gtest/gtest.h>

#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"

using namespace Engine;

namespace {

// A clip of the given length at a constant level.
AudioClipPtr Tone(float seconds) {
  return AudioClip::Create("tone", std::vector<int16_t>(static_cast<size_t>(seconds * 44100), 8000));
}

// Forced silence: voices run on the frame clock, so timing is exact.
class SilentAudio : public ::testing::Test {
 protected:
  SilentAudio() { AudioSystem::SetDeviceEnabled(false); }
  ~SilentAudio() override { AudioSystem::SetDeviceEnabled(true); }
  Runtime rt;
  AudioSystem& audio = rt.Service<AudioSystem>();
  AudioSource* Source(const char* name = "Speaker") { return GameObject::Create(name)->AddComponent<AudioSource>(); }
  void Seconds(float s, float dt = 0.02f) {
    for (float t = 0; t < s - 1e-4f; t += dt) rt.Tick(dt);
  }
};

TEST_F(SilentAudio, ClipPlaysForItsLengthScaledByPitch) {
  ASSERT_FALSE(audio.HasDevice());
  AudioSource* s = Source();
  s->SetClip(Tone(1.0f));
  s->Play();
  EXPECT_TRUE(s->IsPlaying());
  Seconds(0.9f);
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_NEAR(s->PlaybackTime(), 0.9f, 1e-3);
  Seconds(0.2f);
  EXPECT_FALSE(s->IsPlaying());

  // Twice the pitch, half the time.
  s->SetPitch(2);
  s->Play();
  Seconds(0.4f);
  EXPECT_TRUE(s->IsPlaying());
  Seconds(0.2f);
  EXPECT_FALSE(s->IsPlaying());

  // A loop goes on; Play restarts it from the beginning.
  s->SetPitch(1);
  s->SetLoop(true);
  s->Play();
  Seconds(2.5f);
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_NEAR(s->PlaybackTime(), 0.5f, 1e-3);
  s->Play();
  EXPECT_NEAR(s->PlaybackTime(), 0.0f, 1e-6);
  s->Stop();
  EXPECT_FALSE(s->IsPlaying());
}

TEST_F(SilentAudio, OneShotsLayerOverTheClipAndStopWithIt) {
  AudioSource* s = Source();
  s->SetClip(Tone(5.0f));
  s->SetLoop(true);
  s->Play();
  const AudioClipPtr step = AudioClips::Get("footstep_1");
  s->PlayOneShot(step, 0.5f);
  s->PlayOneShot(step, 0.8f);
  EXPECT_EQ(audio.ActiveVoiceCount(), 3u);  // the clip goes on under both steps
  Seconds(step->Length() + 0.05f);
  EXPECT_EQ(audio.ActiveVoiceCount(), 1u);  // the steps finished and were let go
  EXPECT_TRUE(s->IsPlaying());

  // Without a main clip a one-shot alone makes the source play.
  AudioSource* gun = Source("Gun");
  gun->PlayOneShot(AudioClips::Get("gunshot"));
  EXPECT_TRUE(gun->IsPlaying());
  gun->PlayOneShot(nullptr);  // ignored with a warning
  for (size_t i = 0; i < AudioSource::kMaxOneShots + 4; ++i) gun->PlayOneShot(AudioClips::Get("gunshot"));
  EXPECT_EQ(audio.ActiveVoiceCount(), 1u + AudioSource::kMaxOneShots);  // the oldest give way

  s->PlayOneShot(step);
  s->Stop();
  gun->Stop();
  EXPECT_EQ(audio.ActiveVoiceCount(), 0u);
}

TEST_F(SilentAudio, PauseHoldsThePositionAndDisablingStops) {
  AudioSource* s = Source();
  s->SetClip(Tone(1.0f));
  s->Play();
  Seconds(0.3f);
  s->Pause();
  EXPECT_FALSE(s->IsPlaying());
  Seconds(2.0f);
  s->UnPause();
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_NEAR(s->PlaybackTime(), 0.3f, 1e-3);

  // Disabling stops it; a disabled source refuses to play.
  s->SetEnabled(false);
  EXPECT_FALSE(s->IsPlaying());
  LogCapture log;
  s->Play();
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
  s->SetEnabled(true);

  // Play on awake, only when asked to; destroying the object lets its voices go.
  GameObject* go = GameObject::Create("Ambient");
  go->SetActive(false);
  auto* ambient = go->AddComponent<AudioSource>();
  ambient->SetClip(Tone(3.0f));
  ambient->SetPlayOnAwake(true);
  go->SetActive(true);
  EXPECT_TRUE(ambient->IsPlaying());
  DestroyImmediate(go);
  EXPECT_EQ(audio.ActiveVoiceCount(), 0u);
}

TEST_F(SilentAudio, NewestEnabledListenerHears) {
  auto* first = GameObject::Create("Player camera")->AddComponent<AudioListener>();
  auto* second = GameObject::Create("Car camera")->AddComponent<AudioListener>();
  EXPECT_EQ(audio.ActiveListener(), second);
  second->SetEnabled(false);
  EXPECT_EQ(audio.ActiveListener(), first);
  DestroyImmediate(first->GetGameObject());
  EXPECT_EQ(audio.ActiveListener(), nullptr);
}

}  // namespace

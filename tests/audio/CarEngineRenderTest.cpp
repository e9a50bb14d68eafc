// The car's sound as a player hears it, mixed offline through the audio
// service's capture: the starter cranks first and the engine catches after,
// and the engine's fundamental follows the revs by the pitch it is given.
// With RW_SOUND_DIR naming a folder the renders are also written there as
// wave files, to be listened to.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "game/vehicle/CarAudio.h"
#include "game/vehicle/CarStartInteraction.h"
#include "tests/audio/WaveAnalysis.h"
#include "tests/vehicle/VehicleFixture.h"

namespace {

using namespace VehicleTests;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kRate = AudioSystem::kCaptureRate;

struct CaptureOn {
  CaptureOn() { AudioSystem::SetCaptureEnabled(true); }
  ~CaptureOn() { AudioSystem::SetCaptureEnabled(false); }
};

// Power of one frequency over a stretch of samples (Goertzel).
double ToneLevel(const std::vector<float>& s, double hz, size_t begin, size_t end) {
  const double k = 2 * std::cos(2 * std::numbers::pi * hz / kRate);
  double a = 0, b = 0;
  for (size_t i = begin; i < end && i < s.size(); ++i) {
    const double c = s[i] + k * a - b;
    b = a;
    a = c;
  }
  return std::sqrt(std::max(0.0, a * a + b * b - k * a * b)) / static_cast<double>(end - begin);
}

class CarEngineRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeRegistry();
    GameObject::Create("Analytics")->AddComponent<AnalyticsIntegration>();
    car = MakeCar({.conditions = {CarCondition::Engine}, .fuel = 20});
    ignition = w.Make("Key", car.root)->AddComponent<CarStartInteraction>();
    // The sources as the car template places them; the listener in the driver's head.
    GameObject* audioGo = w.Make("Audio", car.root);
    auto source = [&](const char* name, const char* clip, bool loop) {
      GameObject* go = w.Make(name, audioGo);
      go->GetTransform()->SetLocalPosition(Vec3(0, 0.34f, 1.25f));
      auto* s = go->AddComponent<AudioSource>();
      s->SetClip(AudioClips::Get(clip));
      s->SetLoop(loop);
      s->SetSpatialBlend(1);
      s->SetMinDistance(3);
      return s;
    };
    starter = source("Starter", "starter", false);
    engine = source("Engine", "engine_loop", true);
    audio = audioGo->AddComponent<CarAudio>();
    audio->SetSources(starter, engine, nullptr);
    GameObject* head = w.Make("Head", car.root);
    head->GetTransform()->SetLocalPosition(Vec3(-0.4f, 0.9f, 0));
    head->AddComponent<AudioListener>();
    Frames(1);
    ASSERT_TRUE(mixer.IsCapturing());
    mixer.ClearCapture();
  }
  void Frames(int n) { w.Frames(n, kDt); }
  // The capture so far as one channel, then cleared.
  std::vector<float> Take(const char* keepAs = nullptr) {
    const std::vector<float>& lr = mixer.Captured();
    if (const char* dir = std::getenv("RW_SOUND_DIR"); dir && keepAs) {
      EXPECT_TRUE(AudioTest::WriteWave(std::string(dir) + "/" + keepAs, lr, 2, kRate)) << dir;
    }
    std::vector<float> mono(lr.size() / 2);
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (lr[2 * i] + lr[2 * i + 1]);
    mixer.ClearCapture();
    return mono;
  }
  // The engine's fundamental, held at a throttle until the pitch has settled.
  double HeldFrequency(float throttle, float& pitch, const char* keepAs) {
    InputState s;
    s.Move = {0, throttle};
    car.controller->HandleInput(s);
    Frames(180);
    pitch = engine->Pitch();
    mixer.ClearCapture();
    Frames(100);
    const std::vector<float> mono = Take(keepAs);
    return AudioTest::DominantFrequency(mono, kRate, 0, 65536);
  }

  CaptureOn capture;
  TestSupport::World w;
  AudioSystem& mixer = w.runtime.Service<AudioSystem>();
  AnalyticsLog analytics;
  Car car;
  CarStartInteraction* ignition = nullptr;
  AudioSource* starter = nullptr;
  AudioSource* engine = nullptr;
  CarAudio* audio = nullptr;
};

TEST_F(CarEngineRenderTest, TheStarterCranksFirstAndTheEngineCatchesAfter) {
  ignition->OnClick();
  Frames(180);  // 3 s
  const std::vector<float> mono = Take("car_ignition.wav");
  ASSERT_NEAR(static_cast<double>(mono.size()), 3.0 * kRate, 2.0);

  // Sound from the first frame on: the starter.
  EXPECT_LT(AudioTest::FirstAbove(mono, 0.01f), static_cast<size_t>(kRate * 0.03));
  const size_t crankFrom = kRate / 10;
  EXPECT_GT(AudioTest::DominantFrequency(mono, kRate, crankFrom, 16384), 90.0);  // the motor's whine

  // The engine idles at pitch 0.5: its firing tone (25 Hz) is absent while the
  // starter cranks and comes in about 0.9 s after the key.
  const double idleHz = AudioClips::kEngineFiringHz * 0.5;
  const size_t window = kRate / 5;
  const double running = ToneLevel(mono, idleHz, 2 * kRate, 2 * kRate + 2 * window);
  double catchAt = -1;
  for (size_t at = 0; at + window < mono.size(); at += window / 8) {
    if (ToneLevel(mono, idleHz, at, at + window) > 0.5 * running) {
      catchAt = static_cast<double>(at + window / 2) / kRate;
      break;
    }
  }
  RecordProperty("engine_catch_s", std::to_string(catchAt));
  EXPECT_NEAR(catchAt, 0.9, 0.12);
  EXPECT_LT(ToneLevel(mono, idleHz, crankFrom, crankFrom + window), 0.2 * running);
  // After the starter's end only the engine sounds, at its idle fundamental.
  EXPECT_NEAR(AudioTest::DominantFrequency(mono, kRate, static_cast<size_t>(1.4 * kRate), 65536), idleHz, 1.0);
}

TEST_F(CarEngineRenderTest, TheEnginesFundamentalFollowsTheRevsByItsPitch) {
  audio->SetLerpSpeed(3);  // settles within the hold; the glide itself is the vehicle tests' business
  ignition->OnClick();
  Frames(120);
  float lowPitch = 0, highPitch = 0;
  const double low = HeldFrequency(0.2f, lowPitch, "car_throttle_20.wav");
  const double high = HeldFrequency(1.0f, highPitch, "car_throttle_full.wav");
  RecordProperty("engine_hz_throttle_0_2", std::to_string(low));
  RecordProperty("engine_hz_full_throttle", std::to_string(high));
  EXPECT_NEAR(lowPitch, 0.8f, 0.01f);
  EXPECT_NEAR(highPitch, 2.0f, 0.01f);
  EXPECT_NEAR(low, AudioClips::kEngineFiringHz * lowPitch, 1.0);
  EXPECT_NEAR(high / low, highPitch / lowPitch, 0.03 * highPitch / lowPitch) << low << " Hz -> " << high << " Hz";
}

}  // namespace

// Car sounds: the starter on every try with an engine, the engine loop while it
// runs (after the starter catches), the pitch gliding after the throttle and
// the rolling sound above 36 km/h. Audio plays silently on the frame clock, so
// the timings are exact.

#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "game/vehicle/CarAudio.h"
#include "game/vehicle/CarStartInteraction.h"
#include "tests/vehicle/VehicleFixture.h"

namespace VehicleTests {
namespace {

struct SilentDevice {
  SilentDevice() { AudioSystem::SetDeviceEnabled(false); }
  ~SilentDevice() { AudioSystem::SetDeviceEnabled(true); }
};

class CarAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeRegistry();
    GameObject::Create("Analytics")->AddComponent<AnalyticsIntegration>();
  }

  // A car with an ignition and the sounds as the car template has them.
  Car MakeSoundingCar(CarOptions o) {
    Car c = MakeCar(o);
    GameObject* key = w.Make("Key", c.root);
    ignition = key->AddComponent<CarStartInteraction>();
    GameObject* audioGo = w.Make("Audio", c.root);
    auto source = [&](const char* name, const char* clip, bool loop) {
      auto* s = w.Make(name, audioGo)->AddComponent<AudioSource>();
      s->SetClip(AudioClips::Get(clip));
      s->SetLoop(loop);
      return s;
    };
    starter = source("Starter", "starter", false);
    engine = source("Engine", "engine_loop", true);
    motion = source("Motion", "tyre_roll", true);
    audio = audioGo->AddComponent<CarAudio>();
    audio->SetSources(starter, engine, motion);
    w.Frames(1);  // Start
    return c;
  }
  void Seconds(float s) { w.Frames(static_cast<int>(std::lround(s / 0.02f))); }

  SilentDevice silent;
  TestSupport::World w;
  AnalyticsLog analytics;
  CarStartInteraction* ignition = nullptr;
  AudioSource* starter = nullptr;
  AudioSource* engine = nullptr;
  AudioSource* motion = nullptr;
  CarAudio* audio = nullptr;
};

struct IgnitionCase {
  const char* name;
  bool engine;
  float fuel;
  bool starterPlays;
  bool engineRuns;
};

TEST_F(CarAudioTest, TheStarterCranksOnEveryTryWithAnEngineAndTheLoopComesInOnlyOnceItRuns) {
  const IgnitionCase cases[] = {
      {"engine and fuel", true, 20, true, true},
      {"engine, empty tank", true, 0, true, false},
      {"no engine", false, 20, false, false},
  };
  for (const IgnitionCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CarCondition> conditions;
    if (c.engine) conditions.push_back(CarCondition::Engine);
    Car car = MakeSoundingCar({.conditions = conditions, .fuel = c.fuel});
    ignition->OnClick();
    EXPECT_EQ(car.conditions->IsStarted(), c.engineRuns);
    EXPECT_EQ(starter->IsPlaying(), c.starterPlays);
    // The engine is not heard while the starter is still cranking...
    Seconds(0.6f);
    EXPECT_FALSE(engine->IsPlaying());
    // ... it comes in as the starter catches, with the starter's tail over it.
    bool loopStarted = false;
    float starterAtCatch = -1;
    for (int f = 0; f < 100 && !loopStarted; ++f) {
      w.Frames(1);
      if (engine->IsPlaying()) {
        loopStarted = true;
        starterAtCatch = starter->IsPlaying() ? starter->PlaybackTime() : 99.0f;
      }
    }
    EXPECT_EQ(loopStarted, c.engineRuns);
    if (c.engineRuns) {
      EXPECT_NEAR(starterAtCatch, 0.9f, 0.03f);
    }
    Seconds(3);
    EXPECT_EQ(engine->IsPlaying(), c.engineRuns);
    EXPECT_FALSE(starter->IsPlaying());  // a one-shot crank
    EXPECT_FALSE(motion->IsPlaying());
    car.root->SetActive(false);
  }
}

TEST_F(CarAudioTest, StoppingTheEngineSilencesItsLoopEvenBeforeItCaught) {
  Car car = MakeSoundingCar({.conditions = {CarCondition::Engine}, .fuel = 20});
  ignition->OnClick();
  Seconds(1.5f);
  ASSERT_TRUE(engine->IsPlaying());
  ignition->OnClick();  // key turned back
  EXPECT_FALSE(engine->IsPlaying());
  EXPECT_FALSE(starter->IsPlaying());  // stopping does not crank

  // Turned off while still cranking: the loop never comes in.
  ignition->OnClick();
  Seconds(0.3f);
  ignition->OnClick();
  Seconds(2);
  EXPECT_FALSE(engine->IsPlaying());

  // The engine part taken out of a running car stops the loop with the engine.
  ignition->OnClick();
  Seconds(1.5f);
  ASSERT_TRUE(engine->IsPlaying());
  car.conditions->ResetCondition(CarCondition::Engine);
  w.Frames(1);
  EXPECT_FALSE(car.conditions->IsStarted());
  EXPECT_FALSE(engine->IsPlaying());
}

TEST_F(CarAudioTest, AnEngineAlreadyRunningIsHeardAtOnceWithoutCranking) {
  Car car = MakeCar({.conditions = {CarCondition::Engine}, .fuel = 20});
  car.conditions->SetIsStarted(true);
  GameObject* audioGo = w.Make("Audio", car.root);
  starter = w.Make("Starter", audioGo)->AddComponent<AudioSource>();
  starter->SetClip(AudioClips::Get("starter"));
  engine = w.Make("Engine", audioGo)->AddComponent<AudioSource>();
  engine->SetClip(AudioClips::Get("engine_loop"));
  engine->SetLoop(true);
  audio = audioGo->AddComponent<CarAudio>();
  audio->SetSources(starter, engine, nullptr);
  w.Frames(1);
  EXPECT_TRUE(engine->IsPlaying());
  EXPECT_FALSE(starter->IsPlaying());
}

// _currentT covers 0.1 x frame time of its remaining way each frame, whether
// or not the engine runs: about 63 % after 10 s of full throttle.
TEST_F(CarAudioTest, ThePitchGlidesSlowlyAfterTheThrottleBothWays) {
  Car car = MakeSoundingCar({.conditions = {CarCondition::Engine}, .fuel = 20});
  InputState full;
  full.Move = {0, 1};
  car.controller->HandleInput(full);
  w.Frames(1);
  EXPECT_NEAR(audio->CurrentT(), 0.002f, 1e-5f);
  EXPECT_NEAR(engine->Pitch(), 0.5f + 1.5f * 0.002f, 1e-5f);
  w.Frames(499);
  const float after10s = 1.0f - std::pow(1.0f - 0.002f, 500.0f);
  EXPECT_NEAR(audio->CurrentT(), after10s, 1e-3f);
  EXPECT_NEAR(engine->Pitch(), 0.5f + 1.5f * after10s, 2e-3f);  // about 1.45

  car.controller->HandleInput(InputState{});  // let go
  w.Frames(500);
  EXPECT_NEAR(audio->CurrentT(), after10s * std::pow(1.0f - 0.002f, 500.0f), 1e-3f);

  // Reverse throttle demands power too; the pitch never leaves its range.
  audio->SetLerpSpeed(1000);  // a step of more than one frame's worth is clamped to the target
  InputState back;
  back.Move = {0, -1};
  car.controller->HandleInput(back);
  w.Frames(1);
  EXPECT_FLOAT_EQ(audio->CurrentT(), 1.0f);
  EXPECT_FLOAT_EQ(engine->Pitch(), 2.0f);
}

TEST_F(CarAudioTest, CrossingThirtySixKmhStartsTheRollingSoundOnceAndDroppingBelowStopsIt) {
  Car car = MakeSoundingCar({.physics = true, .position = {0, 5, 0}});
  car.body->SetUseGravity(false);
  car.body->SetDrag(0);
  auto driveAt = [&](float speed, int frames) {
    for (int f = 0; f < frames; ++f) {
      car.body->SetVelocity(Vec3(0, 0, speed));
      w.Frames(1);
    }
  };
  driveAt(9.9f, 10);
  EXPECT_FALSE(motion->IsPlaying());
  driveAt(10.2f, 1);
  ASSERT_TRUE(motion->IsPlaying());
  EXPECT_TRUE(audio->LastMoving());
  driveAt(15, 49);
  // Started once: the loop ran on through every fast frame, never restarted
  // (at the pitch the speed gives it).
  EXPECT_NEAR(motion->PlaybackTime(), 0.98f * motion->Pitch(), 0.03f);
  driveAt(8, 1);
  EXPECT_FALSE(motion->IsPlaying());
  driveAt(8, 10);
  EXPECT_FALSE(motion->IsPlaying());
  EXPECT_FALSE(engine->IsPlaying());  // moving has nothing to do with the engine
}

TEST_F(CarAudioTest, MissingPiecesAreReportedAndNeverCrash) {
  LogCapture log;
  // Alone, with no car above it.
  w.Make("Stray")->AddComponent<CarAudio>();
  w.Frames(2);
  EXPECT_TRUE(log.Contains("[CarAudio] Stray: no car controller"));

  // On a car, but with no sources set: everything still runs, silently.
  Car car = MakeCar({.conditions = {CarCondition::Engine}, .fuel = 20});
  ignition = w.Make("Key", car.root)->AddComponent<CarStartInteraction>();
  audio = w.Make("Audio", car.root)->AddComponent<CarAudio>();
  w.Frames(1);
  EXPECT_TRUE(log.Contains("_engineSource is not set"));
  ignition->OnClick();
  InputState full;
  full.Move = {0, 1};
  car.controller->HandleInput(full);
  w.Frames(100);
  EXPECT_GT(audio->CurrentT(), 0.0f);
  ignition->OnClick();
  w.Frames(1);

  // The ignition goes away first, then the car sounds.
  DestroyImmediate(ignition->GetGameObject());
  DestroyImmediate(audio->GetGameObject());
  w.Frames(1);
}

}  // namespace
}  // namespace VehicleTests

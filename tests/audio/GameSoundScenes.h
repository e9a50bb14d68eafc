#pragma once
// The game's sounds in the situations a player meets, rendered offline
// through the audio service's capture (OpenAL Soft's loopback device) on the
// real content: the starting car built and driven, the player walking, the
// pistol fired. Shared by the sound report and the tests that hold its figures.

#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "game/vehicle/CarAudio.h"
#include "tests/e2e/GameRun.h"

namespace AudioTest {

struct Render {
  std::string name;       // also the wave file's name, without ".wav"
  std::string what;       // one line for the table
  std::vector<float> lr;  // interleaved stereo at AudioSystem::kCaptureRate
};

struct CaptureOn {
  CaptureOn() { Engine::AudioSystem::SetCaptureEnabled(true); }
  ~CaptureOn() { Engine::AudioSystem::SetCaptureEnabled(false); }
};

class GameSoundScenes {
 public:
  GameSoundScenes();
  bool Ready() const { return ready_; }
  E2E::GameRun& Game() { return game_; }
  Engine::AudioSystem& Mixer() { return game_.runtime.Service<Engine::AudioSystem>(); }

  // On foot, from the start: three seconds of walking on each ground.
  Render StepsOnDesert();
  Render StepsOnRoad();
  // The start's pistol fired once beside the listener, and its tail.
  Render Gunshot();
  // The starting car built, its driver in: the key turned and three seconds after.
  Render StarterThenIdle();
  Render Idle();
  // The engine held at a throttle for the given time, the car on its handbrake;
  // endPitch takes the engine's pitch at the end.
  Render Throttle(float throttle, float seconds, const char* name, const char* what, float* endPitch = nullptr);
  // The car held at 80 km/h: the rolling sound alone, then everything with a shot.
  Render Rolling80();
  Render Mix80WithShot();

  Rustwind::CarControllerV2* Car() const { return car_; }
  Rustwind::CarAudio* CarSounds() const { return carAudio_; }
  void Frames(int n) { game_.Frames(n); }
  // Takes what was mixed since the last take.
  Render Take(const char* name, const char* what);
  // Fires the pistol now, from beside the listener.
  void FireBesideListener();
  void HoldPistolAtListener();

 private:
  void Walk(Engine::KeyCode key, int frames);
  bool EnsureCar();
  void DriveTo(float kmh, int maxFrames);
  void HoldSpeed(float kmh, int frames, bool shotAtSecond);

  CaptureOn capture_;
  E2E::GameRun game_;
  bool ready_ = false;
  Rustwind::CarControllerV2* car_ = nullptr;
  Rustwind::CarAudio* carAudio_ = nullptr;
  float holdThrottle_ = 0.5f;  // what holds the speed, learnt while driving
};

// One line of the report's table for a render.
std::string ReportLine(const Render& r);
std::string ReportHeader();

}  // namespace AudioTest

/*
 * Drives one running game through short scripted situations and returns what the mixer captured in
 * each as a Render, with two functions that format renders as a table. A scene brings the player
 * or car into position, clears the capture, runs frames and collects the samples through Take.
 * Every scene works on the same game, so the player's position, the car and the engine's state
 * carry over, and the order of calls matters. The car scenes go through EnsureCar first. Durations
 * are frame counts at 60 to the second.
 */
#include "tests/audio/GameSoundScenes.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "game/items/Gun.h"
#include "game/player/FPSController.h"
#include "game/vehicle/CarInteractable.h"
#include "game/vehicle/CarStartInteraction.h"
#include "tests/audio/WaveAnalysis.h"

namespace AudioTest {

using namespace Engine;
using namespace Rustwind;

// Readiness needs both a capturing mixer and a player in the loaded scene. The final clear keeps
// the sound of loading out of the first render.
GameSoundScenes::GameSoundScenes() {
  if (!game_.started) return;
  game_.Load(1);
  game_.Frames(30);
  ready_ = Mixer().IsCapturing() && FPSController::Instance() != nullptr;
  Mixer().ClearCapture();
}

// Copies the samples before clearing, so the next render holds only what sounds after this call.
Render GameSoundScenes::Take(const char* name, const char* what) {
  Render r{name, what, Mixer().Captured()};
  Mixer().ClearCapture();
  return r;
}

void GameSoundScenes::Walk(KeyCode key, int frames) {
  game_.Key(key, true);
  game_.Frames(frames);
  game_.Key(key, false);
}

// The start stands in the desert south of the road (z -4..4), facing it.
Render GameSoundScenes::StepsOnDesert() {
  Walk(KeyCode::S, 20);  // up to walking pace, away from the road
  Mixer().ClearCapture();
  Walk(KeyCode::S, 180);
  game_.Frames(20);
  return Take("steps_desert", "walking on the desert");
}

Render GameSoundScenes::StepsOnRoad() {
  FPSController* player = FPSController::Instance();
  game_.Key(KeyCode::W, true);
  // Stops at z -2, two units inside the road's southern edge, or after 1200 frames (20 s) if he
  // never gets there.
  for (int i = 0; i < 60 * 20 && player->GetTransform()->Position().z < -2.0f; ++i) game_.Frames(1);
  game_.Key(KeyCode::W, false);
  game_.Frames(30);
  Walk(KeyCode::D, 20);  // along the road
  Mixer().ClearCapture();
  Walk(KeyCode::D, 180);
  game_.Frames(20);
  return Take("steps_road", "walking on the road");
}

// Places the pistol once, relative to the head as it is now; callers repeat it every frame so that
// it follows a moving listener.
void GameSoundScenes::HoldPistolAtListener() {
  const std::vector<Gun*> guns = FindObjectsOfType<Gun>();
  AudioListener* listener = Mixer().ActiveListener();
  if (guns.empty() || !listener) return;
  // Held: out of the physics, which would push it out of a car's cabin.
  if (auto* body = guns.front()->GetComponentInParent<Rigidbody>()) body->SetIsKinematic(true);
  const Transform* head = listener->GetTransform();
  guns.front()->GetTransform()->SetPosition(head->Position() + head->Forward() * 0.4f + head->Right() * 0.2f);
}

void GameSoundScenes::FireBesideListener() {
  const std::vector<Gun*> guns = FindObjectsOfType<Gun>();
  if (guns.empty()) return;
  HoldPistolAtListener();
  guns.front()->Fire();
}

Render GameSoundScenes::Gunshot() {
  game_.Frames(30);
  Mixer().ClearCapture();
  // A tenth of a second of lead-in, so the recording starts before the shot.
  game_.Frames(6);
  FireBesideListener();
  for (int i = 0; i < 60; ++i) {
    HoldPistolAtListener();
    game_.Frames(1);
  }
  return Take("gunshot", "the pistol fired beside the head");
}

// Only the first call builds the car and seats the player; later calls return at once.
bool GameSoundScenes::EnsureCar() {
  if (car_) return true;
  car_ = game_.BuildStarterCar();
  if (!car_) return false;
  carAudio_ = car_->GetGameObject()->GetComponentInChildren<CarAudio>();
  car_->GetGameObject()->GetComponentInChildren<CarInteractable>()->OnClick();
  game_.Frames(5);
  return carAudio_ && FPSController::Instance()->IsInCar;
}

Render GameSoundScenes::StarterThenIdle() {
  if (!EnsureCar()) return {};
  Mixer().ClearCapture();
  car_->GetGameObject()->GetComponentInChildren<CarStartInteraction>()->OnClick();
  game_.Frames(180);
  return Take("starter_idle", "the key turned, then idling");
}

Render GameSoundScenes::Idle() {
  if (!EnsureCar()) return {};
  // The key is clicked only while the engine is not started, so this scene can follow any other
  // car scene.
  if (!car_->Conditions()->IsStarted()) {
    car_->GetGameObject()->GetComponentInChildren<CarStartInteraction>()->OnClick();
    game_.Frames(150);
  }
  game_.Frames(30);
  Mixer().ClearCapture();
  game_.Frames(120);
  return Take("idle", "idling, standing");
}

Render GameSoundScenes::Throttle(float throttle, float seconds, const char* name, const char* what, float* endPitch) {
  if (!EnsureCar()) return {};
  Mixer().ClearCapture();
  game_.Key(KeyCode::Space, true);
  game_.Input().InjectGamepadStick(0, {0, throttle});
  game_.Frames(static_cast<int>(std::lround(seconds * 60)));
  // Read before the stick is released, while the pitch still answers the throttle.
  if (endPitch && carAudio_->EngineSource()) *endPitch = carAudio_->EngineSource()->Pitch();
  game_.Input().InjectGamepadStick(0, {0, 0});
  game_.Key(KeyCode::Space, false);
  Render r = Take(name, what);
  game_.Frames(120);  // back to idle
  return r;
}

// Gives up silently after maxFrames. The caller must have run EnsureCar, since car_ is used
// unchecked.
void GameSoundScenes::DriveTo(float kmh, int maxFrames) {
  game_.Key(KeyCode::W, true);
  for (int i = 0; i < maxFrames && car_->GetSpeedKmH() < kmh; ++i) game_.Frames(1);
  game_.Key(KeyCode::W, false);
}

// Steers the stick by the speed error plus a slowly adapting base, holdThrottle_, which survives
// between calls so that a second hold continues where the first settled.
void GameSoundScenes::HoldSpeed(float kmh, int frames, bool shotAtSecond) {
  for (int i = 0; i < frames; ++i) {
    const float error = (kmh - car_->GetSpeedKmH()) / 10.0f;
    holdThrottle_ = std::clamp(holdThrottle_ + 0.02f * error, 0.0f, 1.0f);
    // At 75 km/h with 80 wanted the error is 0.5: a base of 0.30 becomes 0.31 and the stick goes
    // to 0.81.
    game_.Input().InjectGamepadStick(0, {0, std::clamp(holdThrottle_ + error, 0.0f, 1.0f)});
    if (shotAtSecond && i == 60) FireBesideListener();
    if (shotAtSecond && i > 60) HoldPistolAtListener();
    game_.Frames(1);
  }
  game_.Input().InjectGamepadStick(0, {0, 0});
}

Render GameSoundScenes::Rolling80() {
  if (!EnsureCar()) return {};
  DriveTo(80, 60 * 30);
  HoldSpeed(80, 60, false);
  AudioSource* engine = carAudio_->EngineSource();
  // Muted only while recording, so the car keeps driving under power but its engine is not heard.
  if (engine) engine->SetMute(true);
  Mixer().ClearCapture();
  HoldSpeed(80, 180, false);
  if (engine) engine->SetMute(false);
  return Take("rolling_80", fmt::format("the rolling sound alone at {:.0f} km/h", car_->GetSpeedKmH()).c_str());
}

Render GameSoundScenes::Mix80WithShot() {
  if (!EnsureCar()) return {};
  DriveTo(80, 60 * 30);
  HoldSpeed(80, 60, false);
  Mixer().ClearCapture();
  HoldSpeed(80, 180, true);
  return Take("mix_80_shot", fmt::format("driving at {:.0f} km/h, a shot at 1 s", car_->GetSpeedKmH()).c_str());
}

// Column widths must match ReportLine: 9 for the centroid is 6 digits plus " Hz", 10 for the loss
// is 7 plus " dB".
std::string ReportHeader() {
  return fmt::format("{:<18} {:>6} {:>6} {:>8} {:>9} {:>10} {:>7}  {}", "file", "peak", "RMS", "loud50ms", "centroid",
                     "HP500 loss", "clipped", "situation");
}

std::string ReportLine(const Render& r) {
  const std::vector<float> mono = MonoOf(r.lr);
  const int rate = AudioSystem::kCaptureRate;
  // Levels over both channels (a stretch of interleaved frames is twice as many samples).
  return fmt::format("{:<18} {:>6.1f} {:>6.1f} {:>8.1f} {:>6.0f} Hz {:>7.1f} dB {:>7}  {}", r.name + ".wav",
                     Dbfs(Peak(r.lr)), Dbfs(Rms(r.lr)), Dbfs(LoudestRms(r.lr, 2 * rate)), SpectralCentroid(mono, rate),
                     HighPassLoss(mono, rate), ClippedSamples(r.lr), r.what);
}

}  // namespace AudioTest

/*
 * Drives a car's audio sources from its ignition, engine state, speed and power. Start finds the
 * controller and ignition, records the sources' volumes and subscribes to both events. Those
 * events play the starter and mark the engine loop as waiting; Update then handles pausing first,
 * lets the loop in, switches the rolling sound and finally smooths the power and sets pitches and
 * volumes.
 */
#include "game/vehicle/CarAudio.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "game/vehicle/CarConditionsV2.h"
#include "game/vehicle/CarControllerV2.h"
#include "game/vehicle/CarStartInteraction.h"

namespace Rustwind {

using namespace Engine;

void CarAudio::SetController(CarControllerV2* controller) { _controller = controller; }
void CarAudio::SetIgnition(CarStartInteraction* ignition) { _carStartInteraction = ignition; }
void CarAudio::SetSources(AudioSource* start, AudioSource* engine, AudioSource* moving, AudioSource* load) {
  _startSource = start;
  _engineSource = engine;
  _movingSource = moving;
  _loadSource = load;
}

void CarAudio::Start() {
  // A controller or ignition set before Start is kept; the search only fills an empty reference.
  if (!_controller) _controller = GetComponentInParent<CarControllerV2>(true);
  CarControllerV2* car = _controller.Get();
  if (!car) {
    Log::Warning("[CarAudio] {}: no car controller above it, the car stays silent", GetGameObject()->Name());
    return;
  }
  if (!_carStartInteraction)
    _carStartInteraction = car->GetGameObject()->GetComponentInChildren<CarStartInteraction>(true);
  for (auto [source, what] : {std::pair{&_startSource, "_startSource"}, std::pair{&_engineSource, "_engineSource"},
                              std::pair{&_movingSource, "_movingSource"}})
    if (!*source) Log::Warning("[CarAudio] {}: {} is not set", car->GetGameObject()->Name(), what);
  // The volumes must be read before the first SetLevels, which overwrites them on the sources.
  // Read afterwards, an already scaled level would become the maximum.
  if (const AudioSource* s = _engineSource.Get()) _engineVolume = s->Volume();
  if (const AudioSource* s = _loadSource.Get()) _loadVolume = s->Volume();
  if (const AudioSource* s = _movingSource.Get()) _rollingVolume = s->Volume();
  SetLevels(0);

  if (CarConditionsV2* conditions = car->Conditions()) {
    conditions->OnStartedChanged.Add(this, &CarAudio::OnStartedChanged);
    _listenedConditions = conditions;
    // An engine already running (content, a restored car) is heard from the start.
    if (conditions->IsStarted()) OnStartedChanged(true);
  }
  if (CarStartInteraction* ignition = _carStartInteraction.Get()) {
    ignition->OnStart.Add(this, &CarAudio::OnStart);
    _listenedIgnition = ignition;
  }
}

void CarAudio::OnDestroy() {
  if (CarConditionsV2* conditions = _listenedConditions.Get())
    conditions->OnStartedChanged.Remove(this, &CarAudio::OnStartedChanged);
  if (CarStartInteraction* ignition = _listenedIgnition.Get()) ignition->OnStart.Remove(this, &CarAudio::OnStart);
}

// The argument is ignored: an ignition attempt cranks whether or not the engine catches, provided
// an engine is fitted.
void CarAudio::OnStart(bool) {
  CarControllerV2* car = _controller.Get();
  CarConditionsV2* conditions = car ? car->Conditions() : nullptr;
  if (!conditions || !conditions->HasCondition(CarCondition::Engine)) return;
  if (AudioSource* starter = _startSource.Get()) starter->Play();
}

void CarAudio::OnStartedChanged(bool started) {
  AudioSource* engine = _engineSource.Get();
  if (!started) {
    // An engine that stops while the starter still cranks must drop the wait, or Update would
    // start the loop for a dead engine.
    _engineWaiting = false;
    if (engine) engine->Stop();
    if (AudioSource* load = _loadSource.Get()) load->Stop();
    return;
  }
  // The ignition raises the start before it cranks the starter: the loop is
  // started from Update, once the starter (if any) has had its time.
  _engineWaiting = true;
}

void CarAudio::UpdateEngineStart() {
  if (!_engineWaiting) return;
  const AudioSource* starter = _startSource.Get();
  // The loop waits only while the starter is really playing, so a clip shorter than the catch time
  // lets it in when the clip ends, and a missing starter lets it in at once.
  if (starter && starter->IsPlaying() && starter->PlaybackTime() < _engineCatchTime) return;
  _engineWaiting = false;
  if (AudioSource* engine = _engineSource.Get()) engine->Play();
  if (AudioSource* load = _loadSource.Get()) load->Play();
}

// Paused sources report that they do not play, so nothing else may run on
// them until the game goes on: the engine would catch or the tyres restart.
void CarAudio::UpdatePause() {
  const bool paused = Time::TimeScale() == 0;
  // Sources are paused or resumed only when the state changes, not every frame.
  if (paused == _paused) return;
  _paused = paused;
  for (const Ref<AudioSource>* ref : {&_startSource, &_engineSource, &_movingSource, &_loadSource})
    if (AudioSource* source = ref->Get()) {
      if (paused) source->Pause();
      else source->UnPause();
    }
}

// Halfway through the default ranges, `_currentT` 0.5 gives pitch 0.5 + 1.5 * 0.5 = 1.25, the
// engine 0.75 of its own volume and the load layer half of its own.
void CarAudio::SetLevels(float speed) {
  const float load = std::clamp(_currentT, 0.0f, 1.0f);
  const float pitch = _minPitch + (_maxPitch - _minPitch) * load;
  if (AudioSource* engine = _engineSource.Get()) {
    engine->SetPitch(pitch);
    engine->SetVolume(_engineVolume * (_idleVolume + (1 - _idleVolume) * load));
  }
  if (AudioSource* layer = _loadSource.Get()) {
    layer->SetPitch(pitch);
    layer->SetVolume(_loadVolume * load);
  }
  if (AudioSource* motion = _movingSource.Get()) {
    // A full speed of zero or less counts as reached, which avoids the division. By default 15 m/s
    // gives a = 0.5, so pitch 1.025 and 0.625 of the source's volume.
    const float a = _rollingFullSpeed > 0 ? std::clamp(speed / _rollingFullSpeed, 0.0f, 1.0f) : 1.0f;
    motion->SetPitch(_rollingPitch.x + (_rollingPitch.y - _rollingPitch.x) * a);
    motion->SetVolume(_rollingVolume * (_rollingQuietest + (1 - _rollingQuietest) * a));
  }
}

void CarAudio::Update() {
  CarControllerV2* car = _controller.Get();
  if (!car) return;
  UpdatePause();
  if (_paused) return;
  UpdateEngineStart();

  const Rigidbody* body = car->Body();
  const float speed = body ? glm::length(body->Velocity()) : 0.0f;
  const bool moving = speed > kMovingSpeed;
  // Play and Stop are called only when the speed crosses the threshold, so the running sound is
  // not started again each frame.
  if (moving != _lastMoving) {
    if (AudioSource* motion = _movingSource.Get()) {
      if (moving) motion->Play();
      else motion->Stop();
    }
    _lastMoving = moving;
  }

  const float target = car->GetRelativeEngineValue();
  // Moves a share of the remaining gap each frame; the clamp keeps a long frame from overshooting
  // the target. At the default 0.1 per second, about 63% of a steady gap is closed in 10 s.
  _currentT += (target - _currentT) * std::clamp(Time::DeltaTime() * _lerpSpeed, 0.0f, 1.0f);
  SetLevels(speed);
}

}  // namespace Rustwind

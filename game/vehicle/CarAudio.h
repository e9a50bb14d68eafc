#pragma once
// A car's three sounds: the starter when the ignition is tried with an engine
// installed, the engine loop while the engine runs, its pitch following the
// demanded power, and the rolling sound while the car goes faster than 36 km/h.
//
// The loop comes in once the starter has cranked for _engineCatchTime, so a
// start is heard as cranking, then the engine catching; an engine started
// without the ignition (nothing cranking) runs at once.

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "game/vehicle/CarControllerV2.h"
#include "game/vehicle/CarStartInteraction.h"

namespace Rustwind {

class CarAudio : public Engine::Component {
  RW_COMPONENT(CarAudio)
 public:
  static constexpr float kMovingSpeed = 10;  ///< (m/s) above it the rolling sound plays

  static void Reflect(Engine::FieldList<CarAudio>& f) {
    f.Add("_controller", &CarAudio::_controller);
    f.Add("_carStartInteraction", &CarAudio::_carStartInteraction);
    f.Add("_startSource", &CarAudio::_startSource);
    f.Add("_engineSource", &CarAudio::_engineSource);
    f.Add("_movingSource", &CarAudio::_movingSource);
    f.Add("_minPitch", &CarAudio::_minPitch);
    f.Add("_maxPitch", &CarAudio::_maxPitch);
    f.Add("_lerpSpeed", &CarAudio::_lerpSpeed);
    f.Add("_engineCatchTime", &CarAudio::_engineCatchTime);
    f.Add("_currentT", &CarAudio::_currentT);
    f.Add("_lastMoving", &CarAudio::_lastMoving);
  }

  float CurrentT() const { return _currentT; }
  Engine::AudioSource* StartSource() const { return _startSource.Get(); }
  Engine::AudioSource* EngineSource() const { return _engineSource.Get(); }
  Engine::AudioSource* MovingSource() const { return _movingSource.Get(); }
  bool LastMoving() const { return _lastMoving; }
  // The engine runs but its loop waits for the starter to catch.
  bool EngineWaiting() const { return _engineWaiting; }

  // For content built in code, before Start.
  void SetController(CarControllerV2* controller);
  void SetIgnition(CarStartInteraction* ignition);
  void SetSources(Engine::AudioSource* start, Engine::AudioSource* engine, Engine::AudioSource* moving);
  void SetPitchRange(float minPitch, float maxPitch) {
    _minPitch = minPitch;
    _maxPitch = maxPitch;
  }
  void SetLerpSpeed(float speed) { _lerpSpeed = speed; }
  void SetEngineCatchTime(float seconds) { _engineCatchTime = seconds; }

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void OnStartedChanged(bool started);
  void OnStart(bool started);
  void UpdateEngineStart();

  Engine::Ref<CarControllerV2> _controller;
  Engine::Ref<CarStartInteraction> _carStartInteraction;
  Engine::Ref<Engine::AudioSource> _startSource;
  Engine::Ref<Engine::AudioSource> _engineSource;
  Engine::Ref<Engine::AudioSource> _movingSource;
  float _minPitch = 0.5f;
  float _maxPitch = 2;
  float _lerpSpeed = 0.1f;
  float _engineCatchTime = 0.9f;  ///< (s) of cranking before the engine loop comes in
  float _currentT = 0;
  bool _lastMoving = false;

  bool _engineWaiting = false;
  Engine::Ref<CarConditionsV2> _listenedConditions;
  Engine::Ref<CarStartInteraction> _listenedIgnition;
};

}  // namespace Rustwind

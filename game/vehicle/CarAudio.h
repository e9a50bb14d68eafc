#pragma once
// A car's three sounds: the starter when the ignition is tried with an engine
// installed, the engine loop while the engine runs, its pitch following the
// demanded power, and the rolling sound while the car goes faster than 36 km/h.
//
// The loop comes in once the starter has cranked for _engineCatchTime, so a
// start is heard as cranking, then the engine catching; an engine started
// without the ignition (nothing cranking) runs at once.
//
// Load is heard as well as revs: the engine grows louder with the smoothed
// power (from _idleVolume of its source's volume at none), and the optional
// _loadSource, a brighter layer at the same pitch, comes in with it. The
// rolling sound grows louder and higher with speed up to _rollingFullSpeed.
// While the game is paused (time scale 0) every car sound pauses.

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
    f.Add("_loadSource", &CarAudio::_loadSource);
    f.Add("_minPitch", &CarAudio::_minPitch);
    f.Add("_maxPitch", &CarAudio::_maxPitch);
    f.Add("_lerpSpeed", &CarAudio::_lerpSpeed);
    f.Add("_engineCatchTime", &CarAudio::_engineCatchTime);
    f.Add("_idleVolume", &CarAudio::_idleVolume);
    f.Add("_rollingFullSpeed", &CarAudio::_rollingFullSpeed);
    f.Add("_rollingPitch", &CarAudio::_rollingPitch);
    f.Add("_rollingQuietest", &CarAudio::_rollingQuietest);
    f.Add("_currentT", &CarAudio::_currentT);
    f.Add("_lastMoving", &CarAudio::_lastMoving);
  }

  float CurrentT() const { return _currentT; }
  Engine::AudioSource* StartSource() const { return _startSource.Get(); }
  Engine::AudioSource* EngineSource() const { return _engineSource.Get(); }
  Engine::AudioSource* MovingSource() const { return _movingSource.Get(); }
  Engine::AudioSource* LoadSource() const { return _loadSource.Get(); }
  bool SoundsPaused() const { return _paused; }
  bool LastMoving() const { return _lastMoving; }
  // The engine runs but its loop waits for the starter to catch.
  bool EngineWaiting() const { return _engineWaiting; }

  // For content built in code, before Start.
  void SetController(CarControllerV2* controller);
  void SetIgnition(CarStartInteraction* ignition);
  void SetSources(Engine::AudioSource* start, Engine::AudioSource* engine, Engine::AudioSource* moving,
                  Engine::AudioSource* load = nullptr);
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
  void UpdatePause();
  void SetLevels(float speed);

  Engine::Ref<CarControllerV2> _controller;
  Engine::Ref<CarStartInteraction> _carStartInteraction;
  Engine::Ref<Engine::AudioSource> _startSource;
  Engine::Ref<Engine::AudioSource> _engineSource;
  Engine::Ref<Engine::AudioSource> _movingSource;
  Engine::Ref<Engine::AudioSource> _loadSource;  ///< optional: the engine's load layer
  float _minPitch = 0.5f;
  float _maxPitch = 2;
  float _lerpSpeed = 0.1f;
  float _engineCatchTime = 0.9f;  ///< (s) of cranking before the engine loop comes in
  float _idleVolume = 0.5f;       ///< engine level with no power asked, of its source's volume
  float _rollingFullSpeed = 30;   ///< (m/s) speed of the rolling sound's full volume and top pitch
  Engine::Vec2 _rollingPitch{0.8f, 1.25f};  ///< rolling sound's pitch at standstill and at _rollingFullSpeed
  float _rollingQuietest = 0.25f;           ///< rolling volume at standstill, of its source's volume
  float _currentT = 0;
  bool _lastMoving = false;

  bool _engineWaiting = false;
  bool _paused = false;
  // The sources' own volumes: the loudest each is played at.
  float _engineVolume = 1, _loadVolume = 1, _rollingVolume = 1;
  Engine::Ref<CarConditionsV2> _listenedConditions;
  Engine::Ref<CarStartInteraction> _listenedIgnition;
};

}  // namespace Rustwind

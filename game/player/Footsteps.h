#pragma once
// Step sounds at a rhythm set by the distance the player covers on foot.
//
// The ground decides the sound: the collider the player's ground check hit is
// matched by its object's name against _surfaces (first entry whose Ground text
// the name contains, e.g. "Road" or "Forecourt"); anything else, such as the
// desert's "Ground Collider", steps with _clips.

#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"

namespace Rustwind {

class FPSController;

// Step sounds for ground whose collider object's name contains Ground.
struct FootstepSurface {
  std::string Ground;
  std::vector<Engine::AudioClipPtr> Clips;

  static void Reflect(Engine::FieldList<FootstepSurface>& f) {
    f.Add("Ground", &FootstepSurface::Ground);
    f.Add("Clips", &FootstepSurface::Clips);
  }
};

class Footsteps : public Engine::Component {
  RW_COMPONENT(Footsteps)
 public:
  static void Reflect(Engine::FieldList<Footsteps>& f) {
    using C = Footsteps;
    f.Add("_audio", &C::_audio);
    f.Add("_controller", &C::_controller);
    f.Add("_speedMultiplier", &C::_speedMultiplier);
    f.Add("_distancePeriod", &C::_distancePeriod);
    f.Add("_clips", &C::_clips);
    f.Add("_randomDstMultiplier", &C::_randomDstMultiplier);
    f.Add("_randomPitchMultiplier", &C::_randomPitchMultiplier);
    f.Add("_randomVolumeMultiplier", &C::_randomVolumeMultiplier);
    f.Add("_distanceTimer", &C::_distanceTimer);
    f.Add("index", &C::index);
    f.Add("_currentDstMultiplier", &C::_currentDstMultiplier);
    f.Add("_surfaces", &C::_surfaces);
  }

  float DistanceTimer() const { return _distanceTimer; }
  int32_t Index() const { return index; }
  float CurrentDstMultiplier() const { return _currentDstMultiplier; }
  // The clip of the latest step; null before the first.
  const Engine::AudioClipPtr& LastClip() const { return _lastClip; }
  // The clips for ground with this collider object name.
  const std::vector<Engine::AudioClipPtr>& ClipsFor(std::string_view groundName) const;

  // For content built in code, before the component is created.
  void SetAudio(Engine::AudioSource* audio) { _audio = audio; }
  void SetController(FPSController* controller);
  void SetSpeedMultiplier(float m) { _speedMultiplier = m; }
  void SetDistancePeriod(float d) { _distancePeriod = d; }
  void SetClips(std::vector<Engine::AudioClipPtr> clips) { _clips = std::move(clips); }
  void SetSurfaces(std::vector<FootstepSurface> surfaces) { _surfaces = std::move(surfaces); }
  void SetRandomRanges(Engine::Vec2 distance, Engine::Vec2 pitch, Engine::Vec2 volume) {
    _randomDstMultiplier = distance;
    _randomPitchMultiplier = pitch;
    _randomVolumeMultiplier = volume;
  }

 protected:
  void Awake() override;
  void Update() override;

 private:
  void PlayStep();

  Engine::Ref<Engine::AudioSource> _audio;
  Engine::Ref<FPSController> _controller;
  float _speedMultiplier = 1;
  float _distancePeriod = 1;
  std::vector<Engine::AudioClipPtr> _clips;
  Engine::Vec2 _randomDstMultiplier{0.9f, 1.2f};
  Engine::Vec2 _randomPitchMultiplier{0.95f, 1.05f};
  Engine::Vec2 _randomVolumeMultiplier{0.8f, 1.0f};
  float _distanceTimer = 0;
  int32_t index = 0;
  float _currentDstMultiplier = 1;
  std::vector<FootstepSurface> _surfaces;

  Engine::AudioClipPtr _lastClip;
  bool _warnedNoClips = false;
};

}  // namespace Rustwind

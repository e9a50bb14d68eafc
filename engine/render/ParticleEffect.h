#pragma once
// Small particle effects drawn as camera-facing quads: a burst on Play (muzzle
// flash, impact) and/or a continuous stream (dust behind the wheels).

#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/Component.h"

namespace Engine {

class ParticleEffect : public Component {
  RW_COMPONENT(ParticleEffect)
 public:
  static void Reflect(FieldList<ParticleEffect>& f) {
    f.Add("_burstCount", &ParticleEffect::_burstCount);
    f.Add("_emissionRate", &ParticleEffect::_emissionRate);
    f.Add("_duration", &ParticleEffect::_duration);
    f.Add("_looping", &ParticleEffect::_looping);
    f.Add("_playOnAwake", &ParticleEffect::_playOnAwake);
    f.Add("_lifetime", &ParticleEffect::_lifetime);
    f.Add("_speed", &ParticleEffect::_speed);
    f.Add("_spread", &ParticleEffect::_spread);
    f.Add("_startSize", &ParticleEffect::_startSize);
    f.Add("_endSize", &ParticleEffect::_endSize);
    f.Add("_startColor", &ParticleEffect::_startColor);
    f.Add("_endColor", &ParticleEffect::_endColor);
    f.Add("_gravity", &ParticleEffect::_gravity);
    f.Add("_additive", &ParticleEffect::_additive);
    f.Add("_maxParticles", &ParticleEffect::_maxParticles);
  }
  ~ParticleEffect() override;

  struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age;
    float lifetime;
  };

  // Emits the burst and starts the stream.
  void Play();
  // Ends the stream; living particles fade out.
  void Stop();
  void Clear() { particles_.clear(); }
  void Emit(int count);
  bool IsPlaying() const { return playing_; }
  bool IsAlive() const { return playing_ || !particles_.empty(); }

  const std::vector<Particle>& Particles() const { return particles_; }
  float Size(const Particle& p) const;
  Color ColorOf(const Particle& p) const;
  bool Additive() const { return _additive; }

  // Presets.
  void SetupMuzzleFlash();
  void SetupDust();

  int _burstCount = 0;
  float _emissionRate = 10.0f;  ///< particles per second while playing
  float _duration = 1.0f;       ///< seconds of emission when not looping
  bool _looping = true;
  bool _playOnAwake = true;
  float _lifetime = 1.5f;   ///< seconds
  float _speed = 1.0f;      ///< m/s along the emitter's forward axis
  float _spread = 25.0f;    ///< cone half-angle (degrees)
  float _startSize = 0.3f;  ///< m
  float _endSize = 0.8f;
  Color _startColor{0.8f, 0.7f, 0.55f, 0.6f};
  Color _endColor{0.8f, 0.7f, 0.55f, 0.0f};
  Vec3 _gravity{0, 0.2f, 0};  ///< m/s², added to every particle
  bool _additive = false;     ///< glowing (flash) instead of blended (dust)
  int _maxParticles = 256;

 protected:
  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Step(float dt);
  std::vector<Particle> particles_;
  std::minstd_rand rng_{12345};
  bool playing_ = false;
  float emitCarry_ = 0;
  float playTime_ = 0;
};

}  // namespace Engine

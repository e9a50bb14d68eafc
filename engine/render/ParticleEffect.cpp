/*
 * Simulates short-lived particles on the CPU. Play resets the timers and emits the burst; each
 * Update then moves and expires particles and, while playing, turns the emission rate into whole
 * particles for Emit. Stopping ends only the emission, while disabling also discards the living
 * particles.
 */
#include "engine/render/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/RenderRegistry.h"

namespace Engine {

ParticleEffect::~ParticleEffect() { RenderList<ParticleEffect>::Remove(this); }
void ParticleEffect::OnEnable() { RenderList<ParticleEffect>::Add(this); }
void ParticleEffect::OnDisable() {
  RenderList<ParticleEffect>::Remove(this);
  playing_ = false;
  particles_.clear();
}

void ParticleEffect::Start() {
  if (_playOnAwake) Play();
}

void ParticleEffect::Play() {
  playing_ = true;
  playTime_ = 0;
  emitCarry_ = 0;
  Emit(_burstCount);
}

void ParticleEffect::Stop() { playing_ = false; }

void ParticleEffect::Emit(int count) {
  if (count <= 0 || !GetGameObject()) return;
  const Transform* t = GetTransform();
  const Vec3 origin = t->Position();
  const Quat rot = t->Rotation();
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  // Drawing z evenly between this cosine and 1 covers the cone evenly, since equal height bands of
  // a sphere have equal area. A spread of 60 degrees gives z from 0.5 to 1.
  const float cosMax = std::cos(glm::radians(std::clamp(_spread, 0.0f, 180.0f)));
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < _maxParticles; ++i) {
    // Uniform direction inside the cone around forward.
    const float z = Math::Lerp(1.0f, cosMax, u(rng_));
    const float a = u(rng_) * 2.0f * Math::kPi;
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    const Vec3 dir = rot * Vec3(r * std::cos(a), r * std::sin(a), z);
    const float speed = _speed * Math::Lerp(0.6f, 1.2f, u(rng_));
    particles_.push_back({origin, dir * speed, 0.0f, _lifetime * Math::Lerp(0.7f, 1.0f, u(rng_))});
  }
}

void ParticleEffect::Update() { Step(Time::DeltaTime()); }

void ParticleEffect::Step(float dt) {
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity += _gravity * dt;
    p.position += p.velocity * dt;
  }
  // Expired particles go before emission, making room under _maxParticles; new ones start at age
  // 0.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!playing_) return;
  playTime_ += dt;
  // The fraction carries over: 12 per second at 0.016 s adds 0.192 a frame, so the sixth frame
  // reaches 1.152, emits 1 and keeps 0.152.
  emitCarry_ += _emissionRate * dt;
  const int n = static_cast<int>(emitCarry_);
  emitCarry_ -= static_cast<float>(n);
  Emit(n);
  // Checked after Emit, so the step that reaches the duration still emits.
  if (!_looping && playTime_ >= _duration) playing_ = false;
}

float ParticleEffect::Size(const Particle& p) const {
  return Math::Lerp(_startSize, _endSize, Math::Clamp01(p.age / std::max(p.lifetime, 1e-4f)));
}

Color ParticleEffect::ColorOf(const Particle& p) const {
  return glm::mix(_startColor, _endColor, Math::Clamp01(p.age / std::max(p.lifetime, 1e-4f)));
}

void ParticleEffect::SetupMuzzleFlash() {
  _burstCount = 14;
  _emissionRate = 0;
  _looping = false;
  _duration = 0.05f;
  _playOnAwake = false;
  _lifetime = 0.08f;
  _speed = 6.0f;
  _spread = 18.0f;
  _startSize = 0.18f;
  _endSize = 0.04f;
  _startColor = Color(1.0f, 0.8f, 0.35f, 1.0f);
  _endColor = Color(1.0f, 0.35f, 0.05f, 0.0f);
  _gravity = Vec3(0.0f);
  _additive = true;
}

// _duration stays untouched because looping ignores it, and the positive Y acceleration makes the
// dust rise.
void ParticleEffect::SetupDust() {
  _burstCount = 0;
  _emissionRate = 12;
  _looping = true;
  _playOnAwake = true;
  _lifetime = 2.5f;
  _speed = 0.8f;
  _spread = 60.0f;
  _startSize = 0.4f;
  _endSize = 1.6f;
  _startColor = Color(0.78f, 0.64f, 0.46f, 0.45f);
  _endColor = Color(0.78f, 0.66f, 0.5f, 0.0f);
  _gravity = Vec3(0, 0.15f, 0);
  _additive = false;
}

}  // namespace Engine

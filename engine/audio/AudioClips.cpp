// Sound recipes: additive tones, filtered noise and envelopes.
#include "engine/audio/AudioClips.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>

#include "engine/core/Log.h"

namespace Engine {

namespace {

constexpr float kRate = static_cast<float>(AudioClip::kDefaultSampleRate);
constexpr float kTwoPi = 6.28318530718f;

size_t Samples(float seconds) { return static_cast<size_t>(std::lround(seconds * kRate)); }
float TimeOf(size_t i) { return static_cast<float>(i) / kRate; }

// Deterministic white noise in -1..1.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_) / 2147483648.0f - 1.0f;
  }
  float Uniform(float lo, float hi) { return lo + (hi - lo) * (Next() * 0.5f + 0.5f); }

 private:
  uint32_t state_;
};

// One-pole low-pass filter.
class LowPass {
 public:
  explicit LowPass(float cutoffHz) { SetCutoff(cutoffHz); }
  void SetCutoff(float hz) { a_ = 1.0f - std::exp(-kTwoPi * hz / kRate); }
  float Step(float x) { return y_ += a_ * (x - y_); }

 private:
  float a_ = 1;
  float y_ = 0;
};

// A loop of the given length from a signal generated slightly longer: the
// overhang is crossfaded into the start (equal power, for noise), so the end
// runs on into the beginning without a click.
std::vector<float> SeamlessLoop(size_t length, size_t fade, const std::function<float(size_t)>& signal) {
  std::vector<float> raw(length + fade);
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = signal(i);
  for (size_t i = 0; i < fade; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(fade);
    raw[i] = raw[i] * std::sqrt(t) + raw[length + i] * std::sqrt(1.0f - t);
  }
  raw.resize(length);
  return raw;
}

void Normalize(std::vector<float>& s, float peak) {
  float m = 0;
  for (float v : s) m = std::max(m, std::fabs(v));
  if (m > 0)
    for (float& v : s) v *= peak / m;
}

// Short linear fades against clicks at the ends of one-shot sounds.
void FadeEnds(std::vector<float>& s, float in, float out) {
  const size_t a = std::min(Samples(in), s.size()), b = std::min(Samples(out), s.size());
  for (size_t i = 0; i < a; ++i) s[i] *= static_cast<float>(i) / static_cast<float>(a);
  for (size_t i = 0; i < b; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(b);
}

// Harmonics of the firing frequency over combustion noise that pulses with
// each firing. The loop holds whole periods of every component.
std::vector<float> EngineLoop() {
  const float f0 = AudioClips::kEngineFiringHz;
  const size_t n = Samples(1.0f);
  const float amps[] = {1.0f, 0.55f, 0.4f, 0.28f, 0.18f, 0.12f, 0.08f, 0.05f};
  const float phases[] = {0.0f, 1.3f, 2.1f, 0.7f, 2.9f, 1.7f, 0.4f, 2.4f};
  Noise noise(7);
  LowPass lp(900);
  std::vector<float> rumble = SeamlessLoop(n, Samples(0.05f), [&](size_t) { return lp.Step(noise.Next()); });
  std::vector<float> s(n);
  for (size_t i = 0; i < n; ++i) {
    const float t = TimeOf(i);
    float tone = 0;
    for (int k = 0; k < 8; ++k) tone += amps[k] * std::sin(kTwoPi * f0 * static_cast<float>(k + 1) * t + phases[k]);
    // Uneven cylinders: a slow sway at half the firing rate.
    tone *= 1.0f + 0.2f * std::sin(kTwoPi * f0 * 0.5f * t);
    const float firing = std::pow(0.5f + 0.5f * std::cos(kTwoPi * f0 * t), 4.0f);
    s[i] = tone + rumble[i] * firing * 2.5f;
  }
  Normalize(s, 0.7f);
  return s;
}

// Motor whine under the slow heave of the compression strokes.
std::vector<float> Starter() {
  const size_t n = Samples(1.2f);
  Noise noise(11);
  LowPass lp(1500);
  std::vector<float> s(n);
  float phase = 0;
  for (size_t i = 0; i < n; ++i) {
    const float t = TimeOf(i);
    const float stroke = std::fabs(std::sin(kTwoPi * 3.2f * t));  // two strokes per turn
    const float hz = 110.0f + 30.0f * stroke;                     // the motor slows under load
    phase += hz / kRate;
    phase -= std::floor(phase);
    const float saw = 2.0f * phase - 1.0f;
    const float grind = lp.Step(noise.Next());
    s[i] = (0.6f * saw + 0.5f * grind) * (0.45f + 0.55f * stroke);
  }
  Normalize(s, 0.75f);
  FadeEnds(s, 0.02f, 0.12f);
  return s;
}

// A heel-and-toe crunch on dirt with a soft thump; variants differ in seed, tone and timing.
std::vector<float> Footstep(int variant) {
  const size_t n = Samples(0.25f);
  const float v = static_cast<float>(variant);
  Noise noise(101 + static_cast<uint32_t>(variant) * 7919);
  LowPass lp(1400.0f + 350.0f * v);
  const float tau = 0.03f + 0.008f * v;
  const float toe = 0.045f + 0.01f * v;
  const float thumpHz = 85.0f + 14.0f * v;
  std::vector<float> s(n);
  for (size_t i = 0; i < n; ++i) {
    const float t = TimeOf(i);
    const float heel = std::exp(-t / tau);
    const float toeEnv = t > toe ? 0.45f * std::exp(-(t - toe) / (tau * 0.8f)) : 0.0f;
    const float crunch = lp.Step(noise.Next()) * (heel + toeEnv);
    const float thump = 0.6f * std::sin(kTwoPi * thumpHz * t) * std::exp(-t / 0.025f);
    s[i] = crunch * 2.0f + thump;
  }
  Normalize(s, 0.8f);
  FadeEnds(s, 0.002f, 0.03f);
  return s;
}

// A hard-soled step on asphalt: a sharp heel click with a short knock of the
// sole, a gritty scuff as the foot rolls and a lighter toe tap; variants differ
// in seed, tone and timing.
std::vector<float> RoadFootstep(int variant) {
  const size_t n = Samples(0.22f);
  const float v = static_cast<float>(variant);
  Noise noise(211 + static_cast<uint32_t>(variant) * 104729), grit(307 + static_cast<uint32_t>(variant) * 31);
  LowPass body(700.0f), scuffLo(2400.0f), scuffHi(7000.0f - 400.0f * v);
  const float knockHz = 150.0f + 22.0f * v;
  const float toe = 0.07f + 0.012f * v;
  std::vector<float> s(n);
  for (size_t i = 0; i < n; ++i) {
    const float t = TimeOf(i);
    const float w = noise.Next();
    const float bright = w - body.Step(w);  // the noise above the sole's body
    const float heel = 1.4f * bright * std::exp(-t / 0.006f);
    const float knock = 0.3f * std::sin(kTwoPi * knockHz * t) * std::exp(-t / 0.015f) +
                        0.15f * std::sin(kTwoPi * knockHz * 2.7f * t) * std::exp(-t / 0.008f);
    const float band = scuffHi.Step(w) - scuffLo.Step(w);
    const float scuffEnv = t > 0.01f ? std::exp(-(t - 0.01f) / 0.04f) : 0.0f;
    const float toeTap = t > toe ? 0.7f * bright * std::exp(-(t - toe) / 0.005f) +
                                       0.12f * std::sin(kTwoPi * knockHz * 1.3f * (t - toe)) * std::exp(-(t - toe) / 0.01f)
                                 : 0.0f;
    // Sparse grains of grit crushed under the sole.
    const float grain = grit.Next() > 0.985f ? grit.Next() * std::exp(-t / 0.06f) : 0.0f;
    s[i] = heel + knock + 2.2f * band * scuffEnv + toeTap + 0.6f * grain;
  }
  Normalize(s, 0.8f);
  FadeEnds(s, 0.0005f, 0.03f);
  return s;
}

// Crack, body, low boom and a fading tail.
std::vector<float> Gunshot() {
  const size_t n = Samples(0.8f);
  Noise noise(23);
  LowPass body(2200), tail(600);
  std::vector<float> s(n);
  for (size_t i = 0; i < n; ++i) {
    const float t = TimeOf(i);
    const float w = noise.Next();
    s[i] = w * std::exp(-t / 0.01f) + 1.6f * body.Step(w) * std::exp(-t / 0.06f) +
           0.7f * std::sin(kTwoPi * 55.0f * t) * std::exp(-t / 0.12f) + 1.2f * tail.Step(w) * std::exp(-t / 0.25f);
  }
  Normalize(s, 0.95f);
  FadeEnds(s, 0.0005f, 0.1f);
  return s;
}

// A band of stream noise with bubbles bursting in it.
std::vector<float> Pour() {
  const size_t n = Samples(2.5f);
  Noise noise(31), events(37);
  LowPass hi(1300), lo(220);
  std::vector<float> s(n, 0.0f);
  for (size_t i = 0; i < n; ++i) {
    const float w = noise.Next();
    s[i] = 0.8f * (hi.Step(w) - lo.Step(w));
  }
  for (float t0 = 0.05f; t0 < 2.4f; t0 += events.Uniform(0.015f, 0.07f)) {
    const float hz = events.Uniform(380, 1000), amp = events.Uniform(0.1f, 0.35f);
    const size_t start = Samples(t0);
    for (size_t j = 0; j < Samples(0.04f) && start + j < n; ++j) {
      const float t = TimeOf(j);
      s[start + j] += amp * std::sin(kTwoPi * hz * (t + 4.0f * t * t)) * std::exp(-t / 0.012f);
    }
  }
  Normalize(s, 0.7f);
  FadeEnds(s, 0.15f, 0.4f);
  return s;
}

// Noise through a low-pass whose cutoff sways; the sways repeat within the loop.
std::vector<float> Wind() {
  const size_t n = Samples(4.0f);
  Noise noise(41);
  LowPass lp(500), lp2(500);
  auto s = SeamlessLoop(n, Samples(0.3f), [&](size_t i) {
    const float t = TimeOf(i);
    const float sway = 0.5f + 0.3f * std::sin(kTwoPi * 0.5f * t) + 0.2f * std::sin(kTwoPi * 0.75f * t + 1.0f);
    lp.SetCutoff(250.0f + 700.0f * sway);
    lp2.SetCutoff(250.0f + 700.0f * sway);
    return lp2.Step(lp.Step(noise.Next())) * (0.55f + 0.45f * sway);
  });
  Normalize(s, 0.6f);
  return s;
}

// Low rumble with some grit and the slow beat of a tyre's tread.
std::vector<float> TyreRoll() {
  const size_t n = Samples(2.0f);
  Noise noise(53);
  LowPass rumble(140), rumble2(140), grit(800);
  auto s = SeamlessLoop(n, Samples(0.2f), [&](size_t i) {
    const float t = TimeOf(i);
    const float w = noise.Next();
    const float tread = 0.85f + 0.15f * std::sin(kTwoPi * 4.0f * t);
    return (rumble2.Step(rumble.Step(w)) * 6.0f + grit.Step(w) * 0.25f) * tread;
  });
  Normalize(s, 0.6f);
  return s;
}

// What a car at speed hears from outside the engine: the tyres on the road
// under the wind around the body. Both loops run whole within its 4 s.
std::vector<float> Rolling() {
  const std::vector<float> tyres = TyreRoll(), wind = Wind();
  std::vector<float> s(wind.size());
  for (size_t i = 0; i < s.size(); ++i) s[i] = 0.75f * tyres[i % tyres.size()] + 0.55f * wind[i];
  Normalize(s, 0.65f);
  return s;
}

std::vector<float> UiClick() {
  const size_t n = Samples(0.05f);
  Noise noise(61);
  std::vector<float> s(n);
  for (size_t i = 0; i < n; ++i) {
    const float t = TimeOf(i);
    s[i] = std::sin(kTwoPi * 1800.0f * t) * std::exp(-t / 0.006f) + 0.3f * noise.Next() * std::exp(-t / 0.0015f);
  }
  Normalize(s, 0.6f);
  FadeEnds(s, 0.0f, 0.01f);
  return s;
}

const std::map<std::string, std::function<std::vector<float>()>, std::less<>>& Recipes() {
  static const std::map<std::string, std::function<std::vector<float>()>, std::less<>> recipes = {
      {"engine_loop", EngineLoop},
      {"starter", Starter},
      {"footstep_1", [] { return Footstep(0); }},
      {"footstep_2", [] { return Footstep(1); }},
      {"footstep_3", [] { return Footstep(2); }},
      {"footstep_4", [] { return Footstep(3); }},
      {"footstep_road_1", [] { return RoadFootstep(0); }},
      {"footstep_road_2", [] { return RoadFootstep(1); }},
      {"footstep_road_3", [] { return RoadFootstep(2); }},
      {"footstep_road_4", [] { return RoadFootstep(3); }},
      {"gunshot", Gunshot},
      {"pour", Pour},
      {"wind", Wind},
      {"tyre_roll", TyreRoll},
      {"rolling", Rolling},
      {"ui_click", UiClick},
  };
  return recipes;
}

}  // namespace

AudioClip::AudioClip(std::string name, std::vector<int16_t> samples, int sampleRate)
    : name_(std::move(name)), samples_(std::move(samples)), sampleRate_(std::max(1, sampleRate)) {}

AudioClipPtr AudioClip::Create(std::string name, std::vector<int16_t> samples, int sampleRate) {
  return std::make_shared<const AudioClip>(std::move(name), std::move(samples), sampleRate);
}

AudioClipPtr AudioClip::FromFloats(std::string name, std::span<const float> samples, int sampleRate) {
  std::vector<int16_t> pcm(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    const float v = std::isfinite(samples[i]) ? std::clamp(samples[i], -1.0f, 1.0f) : 0.0f;
    pcm[i] = static_cast<int16_t>(std::lround(v * 32767.0f));
  }
  return Create(std::move(name), std::move(pcm), sampleRate);
}

AudioClipPtr AudioClips::Get(std::string_view name) {
  static std::mutex mutex;
  static std::map<std::string, AudioClipPtr, std::less<>> cache;
  std::lock_guard lock(mutex);
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  auto recipe = Recipes().find(name);
  if (recipe == Recipes().end()) {
    Log::Warning("No sound recipe \"{}\"", name);
    return nullptr;
  }
  const std::vector<float> samples = recipe->second();
  AudioClipPtr clip = AudioClip::FromFloats(std::string(name), samples);
  cache.emplace(std::string(name), clip);
  return clip;
}

bool AudioClips::Has(std::string_view name) { return Recipes().count(name) > 0; }

std::vector<std::string> AudioClips::Names() {
  std::vector<std::string> names;
  for (auto& [name, recipe] : Recipes()) names.push_back(name);
  return names;
}

bool ResolveAudioClipName(std::string_view name, AudioClipPtr& out) {
  if (!AudioClips::Has(name)) return false;
  out = AudioClips::Get(name);
  return out != nullptr;
}

}  // namespace Engine

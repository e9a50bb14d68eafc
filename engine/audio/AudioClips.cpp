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
  // Zero would stay zero through every shift and xor, so seed 0 is replaced by 1.
  explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The state lies in 1 to 2^32 - 1, so dividing by 2^31 gives 0..2 and subtracting 1 centres it
    // on zero.
    return static_cast<float>(state_) / 2147483648.0f - 1.0f;
  }
  // Maps the -1..1 draw onto the range: for 380 to 1000, a draw of 0 gives 690.
  float Uniform(float lo, float hi) { return lo + (hi - lo) * (Next() * 0.5f + 0.5f); }

 private:
  uint32_t state_;
};

// One-pole low-pass filter.
class LowPass {
 public:
  explicit LowPass(float cutoffHz) { SetCutoff(cutoffHz); }
  // The share of the remaining gap closed per sample: 900 Hz at 44100 Hz gives about 0.12. A
  // higher cutoff moves it towards 1, which passes the input unchanged.
  void SetCutoff(float hz) { a_ = 1.0f - std::exp(-kTwoPi * hz / kRate); }
  // The output carries over between calls, so one filter must see one signal, in sample order.
  float Step(float x) { return y_ += a_ * (x - y_); }

 private:
  float a_ = 1;
  float y_ = 0;
};

// A loop of the given length from a signal generated slightly longer: the
// overhang is crossfaded into the start (equal power, for noise), so the end
// runs on into the beginning without a click.
std::vector<float> SeamlessLoop(size_t length, size_t fade, const std::function<float(size_t)>& signal) {
  // The signal is called once per index in rising order, overhang included, so callers may pass
  // generators and filters that keep state.
  std::vector<float> raw(length + fade);
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = signal(i);
  for (size_t i = 0; i < fade; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(fade);
    // At i = 0 the weights are 0 and 1, so the first sample is raw[length], the natural successor
    // of the last one kept. Halfway both are about 0.71; linear weights of 0.5 would make
    // unrelated noise dip in loudness there.
    raw[i] = raw[i] * std::sqrt(t) + raw[length + i] * std::sqrt(1.0f - t);
  }
  raw.resize(length);
  return raw;
}

// Scales the loudest sample to the peak, whatever the recipe's layers add up to. An all-zero
// buffer is left alone, as it would divide by zero.
void Normalize(std::vector<float>& s, float peak) {
  float m = 0;
  for (float v : s) m = std::max(m, std::fabs(v));
  if (m > 0)
    for (float& v : s) v *= peak / m;
}

// Short linear fades against clicks at the ends of one-shot sounds.
void FadeEnds(std::vector<float>& s, float in, float out) {
  // Fades are cut to the sound's length so that neither loop indexes outside it. A fade of zero
  // samples runs no steps and so never divides by zero.
  const size_t a = std::min(Samples(in), s.size()), b = std::min(Samples(out), s.size());
  for (size_t i = 0; i < a; ++i) s[i] *= static_cast<float>(i) / static_cast<float>(a);
  for (size_t i = 0; i < b; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(b);
}

// One firing period's worth of harmonics over the loop: the low ones give the
// engine its beat, a band of upper ones (the exhaust's and the intake's
// resonances, formantHz wide formantWidthHz) carries it on small speakers,
// which reproduce little below 500 Hz. Combustion noise in the same band
// pulses with each firing. The loop holds whole periods of every component.
std::vector<float> EngineHarmonics(uint32_t seed, float lowLevel, float formantHz, float formantWidthHz,
                                   float formantLevel, float noiseLevel) {
  const float f0 = AudioClips::kEngineFiringHz;
  const size_t n = Samples(1.0f);
  const float lowAmps[] = {1.0f, 0.55f, 0.4f, 0.28f, 0.18f, 0.12f, 0.08f, 0.05f};
  constexpr int kHarmonics = 90;  // up to 4.5 kHz at pitch 1
  float amps[kHarmonics], phases[kHarmonics];
  Noise random(seed);
  for (int k = 0; k < kHarmonics; ++k) {
    const float hz = f0 * static_cast<float>(k + 1);
    const float d = (hz - formantHz) / formantWidthHz;
    const float formant = formantLevel * std::exp(-0.5f * d * d);
    amps[k] = (k < 8 ? lowLevel * lowAmps[k] : 0.0f) + formant * random.Uniform(0.6f, 1.0f);
    phases[k] = random.Uniform(0.0f, kTwoPi);
  }
  Noise noise(seed + 1);
  LowPass lo(formantHz * 0.5f), hi(formantHz * 1.6f);
  std::vector<float> grit = SeamlessLoop(n, Samples(0.05f), [&](size_t) {
    const float w = noise.Next();
    return hi.Step(w) - lo.Step(w);
  });
  // The tone repeats every two firings (the sway below): made once, then tiled.
  const size_t period = Samples(2.0f / f0);
  std::vector<float> tone(period);
  for (size_t i = 0; i < period; ++i) {
    const float t = TimeOf(i);
    for (int k = 0; k < kHarmonics; ++k)
      if (amps[k] > 0) tone[i] += amps[k] * std::sin(kTwoPi * f0 * static_cast<float>(k + 1) * t + phases[k]);
    // Uneven cylinders: a slow sway at half the firing rate.
    tone[i] *= 1.0f + 0.2f * std::sin(kTwoPi * f0 * 0.5f * t);
  }
  std::vector<float> s(n);
  for (size_t i = 0; i < n; ++i) {
    const float firing = std::pow(0.5f + 0.5f * std::cos(kTwoPi * f0 * TimeOf(i)), 4.0f);
    s[i] = tone[i % period] + grit[i] * firing * noiseLevel;
  }
  Normalize(s, 0.7f);
  return s;
}

// The engine at idle; raise the pitch for revs.
std::vector<float> EngineLoop() { return EngineHarmonics(7, 1.0f, 1500.0f, 700.0f, 0.3f, 2.0f); }

// What load adds to the engine: the same firing, harder and brighter, with
// little of the low beat engine_loop already has. Played over it at the same
// pitch, louder the more power is asked for.
std::vector<float> EngineLoad() { return EngineHarmonics(17, 0.5f, 2800.0f, 1000.0f, 0.3f, 4.0f); }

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
    // The phase is summed step by step because the frequency changes with each sample; multiplying
    // the current frequency by t would make the phase jump. It is kept in 0..1 for the sawtooth
    // below.
    phase += hz / kRate;
    phase -= std::floor(phase);
    const float saw = 2.0f * phase - 1.0f;
    const float grind = lp.Step(noise.Next());
    // Loudness follows the stroke too, from 0.45 between strokes to 1 at their peaks.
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
  // Each variant gets its own seed, 101 for variant 0 and 8020 for variant 1, so the grains differ
  // as well as the tone.
  Noise noise(101 + static_cast<uint32_t>(variant) * 7919);
  LowPass lp(1400.0f + 350.0f * v);
  // Across variants 0 to 3 the decay grows from 30 to 54 ms, the toe's delay from 45 to 75 ms and
  // the thump from 85 to 127 Hz.
  const float tau = 0.03f + 0.008f * v;
  const float toe = 0.045f + 0.01f * v;
  const float thumpHz = 85.0f + 14.0f * v;
  std::vector<float> s(n);
  for (size_t i = 0; i < n; ++i) {
    const float t = TimeOf(i);
    const float heel = std::exp(-t / tau);
    // The toe is a second, weaker burst that stays at zero until its delay has passed; without the
    // test the exponential would exceed 1 before it.
    const float toeEnv = t > toe ? 0.45f * std::exp(-(t - toe) / (tau * 0.8f)) : 0.0f;
    const float crunch = lp.Step(noise.Next()) * (heel + toeEnv);
    const float thump = 0.6f * std::sin(kTwoPi * thumpHz * t) * std::exp(-t / 0.025f);
    s[i] = crunch * 2.0f + thump;
  }
  Normalize(s, 0.8f);
  FadeEnds(s, 0.002f, 0.03f);
  return s;
}

// A hard-soled step on asphalt: the heel strikes with a short knock of the
// sole and a dull thud of the heel block, a gritty scuff as the foot rolls and
// a lighter toe tap. The strike's body lies in the low mids; only a little
// click rides on top. Variants differ in seed, tone and timing.
std::vector<float> RoadFootstep(int variant) {
  const size_t n = Samples(0.22f);
  const float v = static_cast<float>(variant);
  Noise noise(211 + static_cast<uint32_t>(variant) * 104729), grit(307 + static_cast<uint32_t>(variant) * 31);
  LowPass clickLo(1800.0f), strike(1300.0f + 150.0f * v), strike2(1300.0f + 150.0f * v), scuffLo(500.0f),
      scuffHi(2200.0f - 150.0f * v), grain(2000.0f);
  const float knockHz = 150.0f + 22.0f * v, heelHz = 420.0f + 35.0f * v;
  const float toe = 0.07f + 0.012f * v;
  std::vector<float> s(n);
  for (size_t i = 0; i < n; ++i) {
    const float t = TimeOf(i);
    const float w = noise.Next();
    const float click = w - clickLo.Step(w);  // the noise above the sole's body
    const float thud = strike2.Step(strike.Step(w));
    auto hit = [&](float at, float level) {
      if (t < at) return 0.0f;
      const float u = t - at;
      return level * (0.25f * click * std::exp(-u / 0.0015f) + 3.0f * thud * std::exp(-u / 0.006f) +
                      0.55f * std::sin(kTwoPi * knockHz * u) * std::exp(-u / 0.018f) +
                      0.35f * std::sin(kTwoPi * heelHz * u) * std::exp(-u / 0.009f));
    };
    const float band = scuffHi.Step(w) - scuffLo.Step(w);
    const float scuffEnv = t > 0.01f ? std::exp(-(t - 0.01f) / 0.035f) : 0.0f;
    // Sparse grains of grit crushed under the sole.
    const float g = grit.Next() > 0.985f ? grit.Next() * std::exp(-t / 0.06f) : 0.0f;
    s[i] = hit(0, 1.0f) + hit(toe, 0.5f) + 1.6f * band * scuffEnv + 0.8f * grain.Step(g);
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
  // Driven into saturation, as a shot overloads a microphone: the blast stays
  // loud for its first tens of milliseconds rather than for a single crack.
  Normalize(s, 1.0f);
  for (float& v : s) v = std::tanh(2.5f * v);
  Normalize(s, 0.95f);
  FadeEnds(s, 0.0005f, 0.1f);
  return s;
}

// A band of stream noise with bubbles bursting in it.
std::vector<float> Pour() {
  const size_t n = Samples(2.5f);
  // Bubbles draw from their own generator, so their timing does not depend on how many samples the
  // stream uses.
  Noise noise(31), events(37);
  LowPass hi(1300), lo(220);
  std::vector<float> s(n, 0.0f);
  for (size_t i = 0; i < n; ++i) {
    const float w = noise.Next();
    // Subtracting the 220 Hz low-pass from the 1300 Hz one leaves roughly the band between them.
    s[i] = 0.8f * (hi.Step(w) - lo.Step(w));
  }
  // Gaps average about 42 ms, which makes some 55 bubbles. A bubble lasts 40 ms and is added to
  // the buffer, so neighbours may overlap.
  for (float t0 = 0.05f; t0 < 2.4f; t0 += events.Uniform(0.015f, 0.07f)) {
    const float hz = events.Uniform(380, 1000), amp = events.Uniform(0.1f, 0.35f);
    const size_t start = Samples(t0);
    for (size_t j = 0; j < Samples(0.04f) && start + j < n; ++j) {
      const float t = TimeOf(j);
      // The squared term makes the pitch rise as hz * (1 + 8t), to 1.32 times its start after 40
      // ms.
      s[start + j] += amp * std::sin(kTwoPi * hz * (t + 4.0f * t * t)) * std::exp(-t / 0.012f);
    }
  }
  Normalize(s, 0.7f);
  FadeEnds(s, 0.15f, 0.4f);
  return s;
}

// Noise through a low-pass whose cutoff sways; the sways repeat within the loop.
std::vector<float> Wind() {
  // Four seconds hold two periods of the 0.5 Hz sway and three of the 0.75 Hz one. Changing the
  // length or a rate must keep these whole, or the sway jumps at the seam.
  const size_t n = Samples(4.0f);
  Noise noise(41);
  LowPass lp(500), lp2(500);
  auto s = SeamlessLoop(n, Samples(0.3f), [&](size_t i) {
    const float t = TimeOf(i);
    const float sway = 0.5f + 0.3f * std::sin(kTwoPi * 0.5f * t) + 0.2f * std::sin(kTwoPi * 0.75f * t + 1.0f);
    // The sway stays within 0..1, so the cutoff runs from 250 to 950 Hz. Both filters get the same
    // cutoff and run in series for a steeper slope.
    lp.SetCutoff(250.0f + 700.0f * sway);
    lp2.SetCutoff(250.0f + 700.0f * sway);
    return lp2.Step(lp.Step(noise.Next())) * (0.55f + 0.45f * sway);
  });
  Normalize(s, 0.6f);
  return s;
}

// Low rumble with some grit and the slow beat of a tyre's tread.
std::vector<float> TyreRoll() {
  // Two seconds hold eight whole tread beats at 4 Hz.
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
  // No fade at the start, which keeps the attack sharp.
  FadeEnds(s, 0.0f, 0.01f);
  return s;
}

const std::map<std::string, std::function<std::vector<float>()>, std::less<>>& Recipes() {
  static const std::map<std::string, std::function<std::vector<float>()>, std::less<>> recipes = {
      {"engine_loop", EngineLoop},
      {"engine_load", EngineLoad},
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

// A rate of at least 1 keeps Length from dividing by zero.
AudioClip::AudioClip(std::string name, std::vector<int16_t> samples, int sampleRate)
    : name_(std::move(name)), samples_(std::move(samples)), sampleRate_(std::max(1, sampleRate)) {}

AudioClipPtr AudioClip::Create(std::string name, std::vector<int16_t> samples, int sampleRate) {
  return std::make_shared<const AudioClip>(std::move(name), std::move(samples), sampleRate);
}

AudioClipPtr AudioClip::FromFloats(std::string name, std::span<const float> samples, int sampleRate) {
  std::vector<int16_t> pcm(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    // Clamping lets NaN through, so anything not finite becomes silence first.
    const float v = std::isfinite(samples[i]) ? std::clamp(samples[i], -1.0f, 1.0f) : 0.0f;
    // Scaling by 32767 for both signs keeps -1 and 1 symmetric and inside 16 bits.
    pcm[i] = static_cast<int16_t>(std::lround(v * 32767.0f));
  }
  return Create(std::move(name), std::move(pcm), sampleRate);
}

// The lock is held while the recipe runs, so two threads asking for one name share a single clip,
// and other callers wait meanwhile. The cache owns its clips until the program ends. Unknown names
// are not cached and warn each time.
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

// Asking Has first spares an unknown name the warning in Get and leaves out untouched. A known
// name is synthesised here if it was not yet.
bool ResolveAudioClipName(std::string_view name, AudioClipPtr& out) {
  if (!AudioClips::Has(name)) return false;
  out = AudioClips::Get(name);
  return out != nullptr;
}

}  // namespace Engine

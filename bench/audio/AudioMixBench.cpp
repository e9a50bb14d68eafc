// One second of sound mixed by OpenAL Soft (through the audio service's
// offline capture, 44.1 kHz stereo float), with the game's usual sources
// playing in the world around the listener:
//   2 voices  driving: the engine loop and the rolling of tyres and wind
//   7 voices  that, plus a motorcycle idling, two steps, a shot and pouring fuel
//  16 voices  every source layered at once (the one-shot cap of one source)
// Every voice loops so the count holds for the whole second. The figure to
// read is the time per iteration: the mixer's share of one second of play.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"

namespace {

using namespace Engine;

struct Voice {
  const char* clip;
  Vec3 at;
  float pitch;
};

const Voice kUsual[] = {
    {"engine_loop", {0, 0.3f, 1.3f}, 1.4f},
    {"rolling", {0, -0.3f, 0}, 1.0f},
    {"engine_loop", {8, 0, 12}, 0.55f},
    {"footstep_1", {3, -0.9f, 5}, 1.0f},
    {"footstep_road_2", {3.5f, -0.9f, 5}, 1.02f},
    {"gunshot", {-20, 1, 30}, 1.0f},
    {"pour", {-1, 0.2f, -2}, 1.0f},
};

void BM_MixOneSecond(benchmark::State& state) {
  AudioSystem::SetCaptureEnabled(true);
  {
    Runtime runtime;
    AudioSystem& mixer = runtime.Service<AudioSystem>();
    if (!mixer.IsCapturing()) {
      state.SkipWithError("no loopback device");
      AudioSystem::SetCaptureEnabled(false);
      return;
    }
    GameObject::Create("Ears")->AddComponent<AudioListener>();
    const int voices = static_cast<int>(state.range(0));
    for (int i = 0; i < voices; ++i) {
      const Voice& v = kUsual[static_cast<size_t>(i) % std::size(kUsual)];
      GameObject* go = GameObject::Create(v.clip);
      go->GetTransform()->SetPosition(v.at + Vec3(0, 0, static_cast<float>(i / 7)));
      auto* s = go->AddComponent<AudioSource>();
      s->SetClip(AudioClips::Get(v.clip));
      s->SetLoop(true);
      s->SetPitch(v.pitch);
      s->SetSpatialBlend(1);
      s->SetMinDistance(3);
      s->Play();
    }
    runtime.Tick(1.0f / 60.0f);  // hands the settings to the device
    std::vector<float> out(2 * AudioSystem::kCaptureRate);
    for (auto _ : state) {
      mixer.Mix(out.data(), AudioSystem::kCaptureRate);
      benchmark::DoNotOptimize(out.data());
    }
    double sum = 0;
    for (float v : out) sum += static_cast<double>(v) * v;
    state.counters["voices"] = static_cast<double>(mixer.ActiveVoiceCount());
    state.counters["rms"] = std::sqrt(sum / static_cast<double>(out.size()));  // proof that it mixed sound
    state.counters["x_realtime"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
  }
  AudioSystem::SetCaptureEnabled(false);
}
BENCHMARK(BM_MixOneSecond)->Arg(2)->Arg(7)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace

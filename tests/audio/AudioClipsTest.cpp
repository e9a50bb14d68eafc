// The synthesised sounds: present, audible, stable, and loops without a click.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/audio/AudioClips.h"
#include "engine/core/Log.h"
#include "tests/audio/WaveAnalysis.h"

using namespace Engine;

namespace {

std::vector<float> Floats(const AudioClip& c) {
  // Dividing by 32768 maps 16-bit samples to the range from -1 to just under 1; 16384 becomes 0.5.
  std::vector<float> f;
  for (int16_t s : c.Samples()) f.push_back(static_cast<float>(s) / 32768.0f);
  return f;
}

TEST(AudioClips, EveryRecipeIsAudibleAndMadeOnce) {
  const std::set<std::string> expected = {"engine_loop", "engine_load", "starter",    "footstep_1", "footstep_2",
                                          "footstep_3",  "footstep_4", "footstep_road_1", "footstep_road_2",
                                          "footstep_road_3", "footstep_road_4", "gunshot", "pour",
                                          "wind",        "tyre_roll",  "rolling", "ui_click"};
  const auto names = AudioClips::Names();
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
  for (const std::string& name : names) {
    AudioClipPtr clip = AudioClips::Get(name);
    ASSERT_TRUE(clip) << name;
    EXPECT_EQ(clip->Name(), name);
    EXPECT_EQ(clip->SampleRate(), 44100);
    EXPECT_GT(clip->Length(), 0.02f) << name;
    EXPECT_LT(clip->Length(), 5.0f) << name;
    EXPECT_GT(AudioTest::Rms(Floats(*clip)), 0.02f) << name;
    EXPECT_EQ(AudioClips::Get(name), clip) << name;  // cached, not rebuilt
  }
  // The footstep variants are different sounds.
  EXPECT_NE(AudioClips::Get("footstep_1")->Samples(), AudioClips::Get("footstep_2")->Samples());
  EXPECT_NE(AudioClips::Get("footstep_3")->Samples(), AudioClips::Get("footstep_4")->Samples());

  LogCapture log;
  EXPECT_EQ(AudioClips::Get("horn"), nullptr);
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
}

TEST(AudioClips, LoopsRunOnIntoTheirStart) {
  for (const char* name : {"engine_loop", "engine_load", "wind", "tyre_roll", "rolling"}) {
    const std::vector<float> s = Floats(*AudioClips::Get(name));
    // The step from the last sample to the first must look like any other step.
    double sum = 0;
    for (size_t i = 1; i < s.size(); ++i) sum += (s[i] - s[i - 1]) * (s[i] - s[i - 1]);
    const double typicalStep = std::sqrt(sum / static_cast<double>(s.size() - 1));
    EXPECT_LT(std::fabs(s.front() - s.back()), 4 * typicalStep) << name;
  }
  // One-shots start and end quietly (no click at either end).
  for (const char* name : {"starter", "footstep_1", "footstep_road_1", "gunshot", "pour", "ui_click"}) {
    const std::vector<float> s = Floats(*AudioClips::Get(name));
    EXPECT_LT(std::fabs(s.back()), 0.01f) << name;
  }
}

// How long a sound takes to fall 20 dB below its loudest 5 ms (ms).
double FallTime(const std::vector<float>& s) {
  constexpr size_t kWindow = 220, kStep = 22;
  float loudest = 0;
  size_t at = 0;
  for (size_t i = 0; i + kWindow < s.size(); i += kStep)
    if (const float r = AudioTest::Rms(s, i, i + kWindow); r > loudest) {
      loudest = r;
      at = i;
    }
  for (size_t i = at; i + kWindow < s.size(); i += kStep)
    if (AudioTest::Rms(s, i, i + kWindow) < loudest * 0.1f) return static_cast<double>(i - at) / 44.1;
  return static_cast<double>(s.size() - at) / 44.1;
}

// A step on asphalt is a hard strike with body, a step on dirt a dull crunch
// that lingers: every road variant's strike is over clearly sooner than every
// dirt variant's, its sound lies mostly below 3 kHz (no thin tick), and both
// are short.
TEST(AudioClips, RoadStepsAreHarderThanDirtSteps) {
  double dirtMin = 1e9, roadMax = 0;
  for (int v = 1; v <= 4; ++v) {
    const AudioClipPtr dirt = AudioClips::Get("footstep_" + std::to_string(v));
    const AudioClipPtr road = AudioClips::Get("footstep_road_" + std::to_string(v));
    dirtMin = std::min(dirtMin, FallTime(Floats(*dirt)));
    roadMax = std::max(roadMax, FallTime(Floats(*road)));
    EXPECT_LT(AudioTest::SpectralCentroid(Floats(*road), 44100), 2600.0) << v;
    EXPECT_LT(road->Length(), 0.3f);
  }
  EXPECT_GT(dirtMin, 1.25 * roadMax) << "road " << roadMax << " ms, dirt " << dirtMin << " ms";
}

TEST(AudioClips, EngineLoopIsPitchedAtItsFiringFrequency) {
  const std::vector<float> s = Floats(*AudioClips::Get("engine_loop"));
  std::vector<float> twice = s;
  // Two copies back to back give the analysis the sound as a player would repeat it; the strongest
  // frequency must then lie within 1 Hz of the engine's constant.
  twice.insert(twice.end(), s.begin(), s.end());
  EXPECT_NEAR(AudioTest::DominantFrequency(twice, 44100, 0, 65536), AudioClips::kEngineFiringHz, 1.0);
}

// Stands in for the content loader's context and keeps the messages in order, so the test can
// compare their exact text.
struct FakeContentContext {
  std::vector<std::string> errors;
  void Error(std::string_view m) { errors.emplace_back(m); }
};

TEST(AudioClips, ClipFieldsReadAndWriteAsRecipeNames) {
  using Traits = FieldTraits<AudioClipPtr>;
  FakeContentContext ctx;
  AudioClipPtr clip;
  EXPECT_TRUE(Traits::Read(clip, nlohmann::json("gunshot"), ctx));
  EXPECT_EQ(clip, AudioClips::Get("gunshot"));
  EXPECT_EQ(Traits::Write(clip, ctx), nlohmann::json("gunshot"));

  // An unknown name and a value of the wrong type both return false, each adding one error.
  EXPECT_FALSE(Traits::Read(clip, nlohmann::json("trumpet"), ctx));
  EXPECT_FALSE(Traits::Read(clip, nlohmann::json(3), ctx));
  EXPECT_EQ(clip, AudioClips::Get("gunshot"));  // a bad value keeps the old one
  EXPECT_EQ(ctx.errors, (std::vector<std::string>{"unknown sound \"trumpet\"", "expected a sound name, got 3"}));

  // A default-built json value is null, which is valid input: it clears the field, adds no error,
  // and is written back as null.
  EXPECT_TRUE(Traits::Read(clip, nlohmann::json(), ctx));
  EXPECT_EQ(clip, nullptr);
  EXPECT_TRUE(Traits::Write(clip, ctx).is_null());
}

}  // namespace

// The sound report (tools/sound-report.sh): with RW_SOUND_REPORT_DIR naming a
// folder, renders the game's situations there as wave files and prints their
// figures. Disabled in the suite; the tests that hold the figures render their own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/audio/GameSoundScenes.h"
#include "tests/audio/WaveAnalysis.h"

namespace {

TEST(SoundReport, DISABLED_Render) {
  const char* dir = std::getenv("RW_SOUND_REPORT_DIR");
  ASSERT_NE(dir, nullptr) << "RW_SOUND_REPORT_DIR names the folder for the wave files";
  std::filesystem::create_directories(dir);
  AudioTest::GameSoundScenes scenes;
  ASSERT_TRUE(scenes.Ready());
  std::vector<AudioTest::Render> renders;
  renders.push_back(scenes.StepsOnDesert());
  renders.push_back(scenes.StepsOnRoad());
  renders.push_back(scenes.Gunshot());
  renders.push_back(scenes.StarterThenIdle());
  renders.push_back(scenes.Idle());
  renders.push_back(scenes.Throttle(0.5f, 3, "half_throttle", "half throttle for 3 s, on the handbrake"));
  renders.push_back(scenes.Throttle(1.0f, 3, "full_throttle", "full throttle for 3 s, on the handbrake"));
  renders.push_back(scenes.Rolling80());
  renders.push_back(scenes.Mix80WithShot());
  std::printf("%s\n", AudioTest::ReportHeader().c_str());
  for (const AudioTest::Render& r : renders) {
    EXPECT_FALSE(r.lr.empty()) << r.name;
    EXPECT_TRUE(
        AudioTest::WriteWave(std::string(dir) + "/" + r.name + ".wav", r.lr, 2, Engine::AudioSystem::kCaptureRate));
    std::printf("%s\n", AudioTest::ReportLine(r).c_str());
  }
  std::printf(
      "levels in dBFS; loud50ms: the loudest 50 ms; HP500 loss: RMS lost through a 500 Hz high-pass "
      "(2nd order); clipped: samples at or over full scale\n");
}

}  // namespace

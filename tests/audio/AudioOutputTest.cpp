// What reaches the sound device, recorded through OpenAL Soft's wave-file
// backend, and start-up without any device. OpenAL reads its configuration
// once per process, so each case runs in a fresh copy of this test program.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "tests/audio/WaveAnalysis.h"

extern char** environ;

using namespace Engine;

namespace {

// Runs the child case below in a new process with extra environment; its exit code.
int RunChild(const std::vector<std::string>& extraEnv) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string s(*e);
    if (s.rfind("ALSOFT_", 0) == 0 || s.rfind("RW_AUDIO_CHILD", 0) == 0) continue;
    env.push_back(s);
  }
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> envp;
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=AudioChild.DISABLED_Run";
  std::string disabled = "--gtest_also_run_disabled_tests";
  char* argv[] = {exe.data(), filter.data(), disabled.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs a child mode with the wave-file backend; returns the recording.
AudioTest::Wave RecordMode(const std::string& mode, const std::string& tag) {
  const std::string dir = ::testing::TempDir();
  const std::string wav = dir + "/rw-audio-" + tag + "-" + std::to_string(::getpid()) + ".wav";
  const std::string conf = dir + "/rw-alsoft-" + tag + "-" + std::to_string(::getpid()) + ".conf";
  std::ofstream(conf) << "[general]\ndrivers=wave\nfrequency=44100\nsample-type=int16\nchannels=stereo\n"
                         "[wave]\nfile="
                      << wav << "\n";
  const int rc = RunChild({"ALSOFT_CONF=" + conf, "ALSOFT_DRIVERS=wave", "RW_AUDIO_CHILD=" + mode});
  EXPECT_EQ(rc, 0) << "child run " << mode;
  AudioTest::Wave w;
  std::string error;
  EXPECT_TRUE(AudioTest::ReadWave(wav, w, error)) << error;
  std::filesystem::remove(wav);
  std::filesystem::remove(conf);
  return w;
}

// Plays the engine loop at a pitch into the wave file.
AudioTest::Wave Record(float pitch, const std::string& tag) { return RecordMode("wave " + std::to_string(pitch), tag); }

TEST(AudioOutput, EngineLoopIsAudibleAndDoublingThePitchDoublesItsFrequency) {
  const AudioTest::Wave normal = Record(1.0f, "p1");
  const AudioTest::Wave doubled = Record(2.0f, "p2");
  double f[2];
  int i = 0;
  for (const AudioTest::Wave* w : {&normal, &doubled}) {
    ASSERT_EQ(w->sampleRate, 44100);
    const size_t start = AudioTest::FirstAbove(w->mono, 0.01f);
    ASSERT_LT(start + 32768, w->mono.size()) << "recording too short: " << w->mono.size() << " samples";
    EXPECT_GT(AudioTest::Rms(w->mono, start, start + 32768), 0.02f);
    f[i++] = AudioTest::DominantFrequency(w->mono, w->sampleRate, start + 2048, 32768);
  }
  RecordProperty("frequency_pitch1_hz", std::to_string(f[0]));
  RecordProperty("frequency_pitch2_hz", std::to_string(f[1]));
  EXPECT_NEAR(f[0], AudioClips::kEngineFiringHz, 1.5);
  EXPECT_NEAR(f[1] / f[0], 2.0, 0.04) << f[0] << " Hz -> " << f[1] << " Hz";
}

TEST(AudioOutput, WithoutAnyDeviceTheGamePlaysSilently) {
  // No backend at all: opening the default device fails, as on a machine without sound hardware.
  EXPECT_EQ(RunChild({"ALSOFT_DRIVERS=no-such-backend", "RW_AUDIO_CHILD=nodevice"}), 0);
}

TEST(AudioOutput, SourcesPlayAndFinishOnTheDevice) {
  EXPECT_EQ(RunChild({"ALSOFT_DRIVERS=null", "RW_AUDIO_CHILD=null"}), 0);
}

// A thousand kilometres down the road, turned at an angle, the listener hears
// a source on his right on the right and one on his left on the left.
TEST(AudioOutput, FarFromTheOriginASourceIsHeardOnItsOwnSide) {
  for (const char* side : {"right", "left"}) {
    const AudioTest::Wave w = RecordMode(std::string("far ") + side, std::string("far-") + side);
    ASSERT_EQ(w.channels, 2);
    const size_t start = AudioTest::FirstAbove(w.mono, 0.01f);
    ASSERT_LT(start + 16384, w.mono.size());
    const float left = AudioTest::Rms(w.left, start, start + 16384);
    const float right = AudioTest::Rms(w.right, start, start + 16384);
    if (std::string(side) == "right") EXPECT_GT(right, 1.5f * left) << side;
    else EXPECT_GT(left, 1.5f * right) << side;
  }
}

// The listener far out and turned, the engine loop 3 m to one side of him.
void FarSource(Runtime& rt, AudioSystem& audio, AudioListener* ears, AudioSource* source, bool right) {
  ASSERT_TRUE(audio.HasDevice());
  Transform* head = ears->GetTransform();
  const Vec3 at(1000003.0f, 1.5f, 250001.0f);
  head->SetPositionAndRotation(at, Math::AngleAxis(30, Math::kUp));
  source->GetTransform()->SetPosition(at + head->Right() * (right ? 3.0f : -3.0f));
  source->SetSpatialBlend(1);
  source->SetMinDistance(1);
  source->SetLoop(true);
  source->Play();
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(900);
  while (std::chrono::steady_clock::now() < until) {
    rt.Tick(0.02f);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The device plays in real time: a short click is over after a moment, a loop is not.
void PlayOnNullDevice(Runtime& rt, AudioSystem& audio) {
  ASSERT_TRUE(audio.HasDevice());
  GameObject* car = GameObject::Create("Car");
  car->GetTransform()->SetPosition(Vec3(3, 0, 10));
  auto* engine = car->AddComponent<AudioSource>();
  engine->SetClip(AudioClips::Get("engine_loop"));
  engine->SetLoop(true);
  engine->SetSpatialBlend(1);
  engine->SetMinDistance(2);
  engine->SetMaxDistance(50);
  engine->SetPitch(1.5f);
  engine->Play();
  engine->PlayOneShot(AudioClips::Get("ui_click"));
  EXPECT_TRUE(engine->IsPlaying());
  EXPECT_EQ(audio.ActiveVoiceCount(), 2u);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
  while (std::chrono::steady_clock::now() < until) {
    rt.Tick(0.02f);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(audio.ActiveVoiceCount(), 1u);
  EXPECT_TRUE(engine->IsPlaying());
  EXPECT_GT(engine->PlaybackTime(), 0.0f);
  engine->Pause();
  EXPECT_FALSE(engine->IsPlaying());
  engine->UnPause();
  engine->Stop();
  rt.Tick(0.02f);
  EXPECT_EQ(audio.ActiveVoiceCount(), 0u);
}

// The child side of the cases above; does nothing in a normal run.
TEST(AudioChild, DISABLED_Run) {
  const char* mode = std::getenv("RW_AUDIO_CHILD");
  if (!mode) GTEST_SKIP();
  Runtime rt;
  AudioSystem& audio = rt.Service<AudioSystem>();
  GameObject::Create("Ears")->AddComponent<AudioListener>();
  auto* source = GameObject::Create("Engine")->AddComponent<AudioSource>();
  source->SetClip(AudioClips::Get("engine_loop"));

  if (std::string(mode) == "null") {
    PlayOnNullDevice(rt, audio);
    return;
  }
  if (std::string(mode).rfind("far ", 0) == 0) {
    FarSource(rt, audio, FindObjectOfType<AudioListener>(), source, std::string(mode) == "far right");
    return;
  }
  if (std::string(mode) == "nodevice") {
    ASSERT_FALSE(audio.HasDevice());
    source->SetClip(AudioClips::Get("starter"));
    source->Play();
    source->PlayOneShot(AudioClips::Get("gunshot"), 0.5f);
    EXPECT_TRUE(source->IsPlaying());
    for (int f = 0; f < 100; ++f) rt.Tick(0.02f);  // 2 s, longer than both sounds
    EXPECT_FALSE(source->IsPlaying());
    return;
  }

  ASSERT_TRUE(audio.HasDevice());
  source->SetLoop(true);
  source->SetPitch(std::strtof(mode + 5, nullptr));
  source->Play();
  // The wave writer mixes in real time.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1300);
  while (std::chrono::steady_clock::now() < until) {
    rt.Tick(0.02f);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(source->IsPlaying());
}

}  // namespace

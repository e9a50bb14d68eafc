// The built game killed with SIGKILL at random moments of a drive, with
// autosaves coming every second of play: every next start with
// --continue finds a save that reads, and that save is never older than one
// autosave period at the moment of the kill.
//
// The game is paced to real time (--max-fps 50 with --dt 0.02), so a slow
// disk costs what it would cost a player, not several game seconds.
//
// The age is read from the drive itself: the game logs the distance driven
// every 0.1 s of game time (`soakstats`), line by line, so the log of a killed
// run ends at its death; the saved player's position, put on that trail, gives
// the game time the save was captured at.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <random>
#include <thread>

#include "tests/session/GameProcess.h"

namespace SessionTests {

namespace {

constexpr float kDt = 0.02f;
constexpr float kPeriod = 2.0f;       // the autosave interval given to the game (saves come every half of it moving)
constexpr float kStatsEvery = 0.1f;   // game seconds between distance lines
constexpr int kChains = 4;            // parallel children, each continuing its own save
constexpr int kRunsPerChain = 50;     // 200 killed runs in all

// One point of the drive: game seconds since the distance probe started, metres driven since.
struct TrailPoint {
  float t;
  float d;
};

std::vector<TrailPoint> Trail(const std::string& output) {
  static const std::regex line(R"(stats t_s=\S+ distance_m=(-?[0-9]+) .* frames=([0-9]+) )");
  std::vector<TrailPoint> trail;
  float t = 0;
  for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it) {
    t += std::stof((*it)[2].str()) * kDt;
    trail.push_back({t, std::stof((*it)[1].str())});
  }
  return trail;
}

std::vector<std::string> Args(const fs::path& data, std::vector<std::string> more) {
  std::vector<std::string> args = {"--headless", "--dt", "0.02", "--max-fps", "50", "--data-dir", data.string()};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

struct ChainResult {
  std::vector<std::string> failures;
  float oldest = 0;  // the oldest save found after a kill, in game seconds
  int runs = 0;
};

// One data folder: a new game seated in the starting car, quit cleanly, then
// runs that continue, drive and are killed, each checked by the next start.
ChainResult RunChain(int chain, unsigned seed) {
  ChainResult result;
  auto fail = [&](const std::string& what, const std::string& output) {
    result.failures.push_back("chain " + std::to_string(chain) + " run " + std::to_string(result.runs) + ": " + what +
                              "\n--- last output ---\n" + output.substr(output.size() > 3000 ? output.size() - 3000 : 0));
  };
  ScratchDir dir("crash" + std::to_string(chain));
  const fs::path data = dir / "data";
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> killAfterMs(0, 1500);

  const Finished setup =
      RunGame(Args(data, {"--frames", "20", "--new-game", "--console", "seat"}), dir / "setup.txt");
  if (setup.exitCode != 0 || !ReadSave(data)) {
    fail("the first run did not save on quit", setup.output);
    return result;
  }
  float savedX = ReadSave(data)->Session.CharacterObject.ObjectData.Position.x;

  for (int run = 0; run <= kRunsPerChain; ++run) {
    result.runs = run;
    const bool last = run == kRunsPerChain;  // a clean start that only checks the last kill
    GameProcess game(Args(data, {"--frames", last ? "2" : "100000000", "--continue", "--console", "autosave 2",
                                 "--console", "soakstats 0.1", "--console", "refuel", "--console", "feed",
                                 "--console", "ignition", "--console", "autodrive 102"}),
                     dir / "run.txt");
    if (!game.Started()) {
      fail("the game did not start", "");
      return result;
    }
    // The start continues the session the previous kill left.
    if (!game.WaitFor("[Load] After Player.SetData()", std::chrono::seconds(60))) {
      fail("the continued start restored no session (an unreadable or empty save?)", game.Output());
      return result;
    }
    if (const auto x = RestoredX(game.Output()); !x || std::abs(*x - savedX) > 0.01f) {
      fail("the start did not restore the saved position " + std::to_string(savedX), game.Output());
      return result;
    }
    if (last) {
      if (!game.Exited(0)) fail("the last start did not end cleanly", game.Output());
      break;
    }
    if (!game.WaitFor("stats t_s=", std::chrono::seconds(60))) {
      fail("the drive did not begin", game.Output());
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs(random)));
    game.Signal(SIGKILL);
    const int status = game.Wait();
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
      fail("the game ended before the kill", game.Output());
      return result;
    }
    const std::string output = game.Output();
    const float startX = *RestoredX(output);

    std::string error;
    std::vector<std::string> warnings;
    const auto saved = ReadSave(data, &error, &warnings);
    if (!saved || !warnings.empty() || !saved->Session.HasSave || !saved->Session.CharacterObject.IsInCar ||
        fs::exists(data / "save.json.broken")) {
      fail("the save after the kill does not read whole: " + error + (warnings.empty() ? "" : warnings[0]), output);
      return result;
    }
    savedX = saved->Session.CharacterObject.ObjectData.Position.x;
    const std::vector<TrailPoint> trail = Trail(output);
    if (trail.empty()) {
      fail("no distance lines", output);
      return result;
    }
    // The save was captured no earlier than the last point it has reached
    // (distances are whole metres), and the kill came before the next point.
    const float savedD = savedX - startX;
    float capturedBy = 0;
    for (const TrailPoint& p : trail)
      if (p.d <= savedD + 0.6f) capturedBy = p.t;
    const float killedBy = trail.back().t + kStatsEvery + 2 * kDt;
    const float age = killedBy - capturedBy;
    result.oldest = std::max(result.oldest, age);
    if (age > kPeriod)
      fail("the save is " + std::to_string(age) + " s of game time older than the kill (saved at " +
               std::to_string(savedD) + " m)",
           output);
    if (savedD > trail.back().d + 35.0f * (kStatsEvery + 2 * kDt) + 1.0f)
      fail("the save lies ahead of where the car was killed", output);
  }
  return result;
}

}  // namespace

TEST(CrashSafety, TwoHundredKilledDrivesEachContinueFromASaveAtMostOnePeriodOld) {
  std::vector<ChainResult> results(kChains);
  std::vector<std::thread> chains;
  const unsigned seed = std::random_device{}();
  for (int c = 0; c < kChains; ++c)
    chains.emplace_back([&results, c, seed] { results[c] = RunChain(c, seed + static_cast<unsigned>(c)); });
  for (auto& t : chains) t.join();
  float oldest = 0;
  int killed = 0;
  for (const ChainResult& r : results) {
    for (const std::string& f : r.failures) ADD_FAILURE() << f;
    oldest = std::max(oldest, r.oldest);
    killed += r.runs;
  }
  EXPECT_EQ(killed, kChains * kRunsPerChain);
  std::printf("killed runs: %d, oldest save found: %.2f s of game time (seed %u)\n", killed, oldest, seed);
}

}  // namespace SessionTests

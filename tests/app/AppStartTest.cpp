// The built game as a user starts it: by its absolute path from a folder
// outside the repository, from an installed copy, with a wrong asset folder,
// without a display; and the closing summary line of a headless drive.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed afterwards.
struct TempDir {
  fs::path path;
  explicit TempDir(const std::string& name)
      : path(fs::temp_directory_path() / ("rw-app-" + name + "-" + std::to_string(::getpid()))) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string operator/(const std::string& child) const { return (path / child).string(); }
};

struct AppRun {
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

// Runs a shell command line in `cwd` with its output captured. The child skips
// the leak check: the display stack's allocations cannot be traced back.
AppRun RunIn(const fs::path& cwd, const std::string& command) {
  const std::string log = (cwd / "output.txt").string();
  const std::string line =
      "cd '" + cwd.string() + "' && ASAN_OPTIONS=detect_leaks=0 " + command + " > '" + log + "' 2>&1";
  const int status = std::system(line.c_str());
  AppRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(log);
  run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return run;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// The fields of the summary line, which must be the exact documented form; empty when there is none.
std::map<std::string, double> Summary(const std::string& output) {
  static const std::regex line(
      R"((?:^|\n)summary frames=(\d+) time_s=(-?[0-9.]+) distance_m=(-?[0-9.]+) speed_kmh=(-?[0-9.]+) )"
      R"(car_fuel=(-?[0-9.]+) frame_ms_median=([0-9.]+) frame_ms_p99=([0-9.]+) frame_ms_max=([0-9.]+)(?:\n|$))");
  std::smatch m;
  if (!std::regex_search(output, m, line)) return {};
  const char* names[] = {"frames", "time_s", "distance_m", "speed_kmh", "car_fuel", "frame_ms_median", "frame_ms_p99",
                         "frame_ms_max"};
  std::map<std::string, double> fields;
  for (size_t i = 0; i < std::size(names); ++i) fields[names[i]] = std::stod(m[i + 1].str());
  return fields;
}

const std::string kGameLoaded = "scene Game (build index 1) loaded";

TEST(AppStart, PlaysTheGameSceneFromAFolderOutsideTheRepository) {
  TempDir dir("elsewhere");
  // No RW_ASSETS (the test main sets one): the build tree must find its own assets.
  const AppRun run = RunIn(dir.path, "env -u RW_ASSETS " + Quote(RW_APP_BINARY) +
                                         " --headless --frames 60 --new-game --data-dir " + Quote(dir / "data"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find(kGameLoaded), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("[Content]"), std::string::npos) << run.output;
  // Walking, not seated: the car fields read 0.
  const auto s = Summary(run.output);
  ASSERT_FALSE(s.empty()) << run.output;
  EXPECT_EQ(s.at("frames"), 60);
  EXPECT_EQ(s.at("speed_kmh"), 0);
  EXPECT_EQ(s.at("car_fuel"), 0);
}

TEST(AppStart, InstalledCopyReadsItsOwnAssets) {
  TempDir dir("install");
  const std::string prefix = dir / "prefix";
  const AppRun install = RunIn(dir.path, "cmake --install " + Quote(RW_BUILD_DIR) + " --prefix " + Quote(prefix));
  ASSERT_EQ(install.exitCode, 0) << install.output;
  EXPECT_TRUE(fs::is_regular_file(fs::path(prefix) / "bin/rustwind-save"));
  EXPECT_TRUE(fs::is_regular_file(fs::path(prefix) / "share/rustwind/scenes/build.json"));
  EXPECT_FALSE(fs::exists(fs::path(prefix) / "bin/assets.path"));  // it would point back into the build
  const AppRun run = RunIn(dir.path, "env -u RW_ASSETS " + Quote(prefix + "/bin/rustwind") +
                                         " --headless --frames 10 --new-game --data-dir " + Quote(dir / "data"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find(kGameLoaded), std::string::npos) << run.output;
}

TEST(AppStart, MissingContentFailsNamingEveryPlaceLooked) {
  TempDir dir("noassets");
  fs::create_directories(dir.path / "empty");
  const std::string empty = dir / "empty";
  // Headless and windowed alike; the showcase was not asked for, so no fallback to it.
  for (const std::string mode : {"--headless --frames 5", "--offscreen --frames 5"}) {
    SCOPED_TRACE(mode);
    const AppRun run = RunIn(dir.path, "RW_ASSETS=" + Quote(empty) + " " + Quote(RW_APP_BINARY) + " " + mode +
                                           " --data-dir " + Quote(dir / "data"));
    EXPECT_NE(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("the game's scenes could not be read"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(empty + " ($RW_ASSETS, used)"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("scene Showcase"), std::string::npos) << run.output;
    EXPECT_EQ(Summary(run.output).size(), 0u) << run.output;
  }
  // Asked for, the showcase still opens without the game's content.
  const AppRun showcase =
      RunIn(dir.path, "RW_ASSETS=" + Quote(empty) + " " + Quote(RW_APP_BINARY) +
                          " --headless --frames 5 --scene showcase --data-dir " + Quote(dir / "data"));
  EXPECT_EQ(showcase.exitCode, 0) << showcase.output;
  EXPECT_NE(showcase.output.find("scene Showcase"), std::string::npos) << showcase.output;
}

TEST(AppStart, UnknownSceneFails) {
  TempDir dir("scene");
  for (const std::string scene : {"7", "1x", "nosuch"}) {
    const AppRun run = RunIn(dir.path, Quote(RW_APP_BINARY) + " --headless --frames 2 --scene " + scene +
                                           " --data-dir " + Quote(dir / "data"));
    EXPECT_NE(run.exitCode, 0) << scene << "\n" << run.output;
    EXPECT_NE(run.output.find("unknown scene: " + scene), std::string::npos) << run.output;
  }
}

TEST(AppStart, WithoutDisplayRefusesUnlessOffscreenIsAsked) {
  TempDir dir("nodisplay");
  const std::string app = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + Quote(RW_APP_BINARY);
  // No --frames: a run that opened an unseen window would never end, hence the time limit.
  const AppRun refused = RunIn(dir.path, "timeout 60 " + app + " --data-dir " + Quote(dir / "data"));
  EXPECT_EQ(refused.exitCode, 1) << refused.output;
  EXPECT_NE(refused.output.find("no display found"), std::string::npos) << refused.output;
  EXPECT_NE(refused.output.find("--headless"), std::string::npos) << refused.output;
  EXPECT_NE(refused.output.find("xvfb-run"), std::string::npos) << refused.output;

  const AppRun offscreen = RunIn(
      dir.path, "timeout 60 " + app + " --offscreen --frames 3 --scene showcase --data-dir " + Quote(dir / "data"));
  EXPECT_EQ(offscreen.exitCode, 0) << offscreen.output;
  EXPECT_NE(offscreen.output.find("on offscreen"), std::string::npos) << offscreen.output;
}

TEST(AppSummary, HeadlessDriveEndsWithTheSummaryLine) {
  TempDir dir("drive");
  // The car built from its loose parts and fuelled, seated and started after the
  // first frame; full throttle once the engine runs.
  std::ofstream(dir / "drive.txt") << "30 key W down\n";
  const int frames = 400;
  const AppRun run =
      RunIn(dir.path, Quote(RW_APP_BINARY) + " --headless --frames " + std::to_string(frames) +
                          " --dt 0.0166667 --new-game --console assemble --console refuel --console seat "
                          "--console ignition --input-script " +
                          Quote(dir / "drive.txt") + " --data-dir " + Quote(dir / "data"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const auto s = Summary(run.output);
  ASSERT_FALSE(s.empty()) << run.output;
  // The line closes the run.
  EXPECT_EQ(run.output.substr(run.output.rfind("summary ")).find('\n'),
            run.output.size() - run.output.rfind("summary ") - 1);
  EXPECT_EQ(s.at("frames"), frames);
  EXPECT_NEAR(s.at("time_s"), frames * 0.0166667, 0.01);
  // Driven away down the road: moving at the end, some fuel left and burnt.
  EXPECT_GT(s.at("speed_kmh"), 10) << run.output;
  EXPECT_GT(s.at("distance_m"), 10) << run.output;
  EXPECT_GT(s.at("car_fuel"), 0);
  EXPECT_LT(s.at("car_fuel"), 60);
  EXPECT_GT(s.at("frame_ms_median"), 0);
  EXPECT_GE(s.at("frame_ms_p99"), s.at("frame_ms_median"));
  EXPECT_GE(s.at("frame_ms_max"), s.at("frame_ms_p99"));
}

}  // namespace

// Values the parser takes but a run cannot use: refused before anything starts.
TEST(AppStart, RefusesUnusableArgumentsWithExitCodeTwo) {
  TempDir dir("badargs");
  fs::create_directories(dir.path / "script-folder");
  const struct {
    std::string args;
    std::string named;
  } cases[] = {
      {"--frames 2 --dt nan", "--dt nan"},
      {"--frames 2 --dt 0", "--dt 0"},
      {"--frames 2 --dt -0.5", "--dt -0.5"},
      {"--frames 2 --dt inf", "--dt inf"},
      {"--frames -1", "--frames -1"},
      {"--frames 2 --input-script " + Quote(dir / "script-folder"), "is a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const AppRun run = RunIn(dir.path, Quote(RW_APP_BINARY) + " --headless " + c.args + " --data-dir " +
                                           Quote(dir / "data"));
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find(c.named), std::string::npos) << run.output;
    EXPECT_TRUE(Summary(run.output).empty()) << run.output;
  }
}

// As a phone starts an app: no HOME, no XDG folder, "/" as the working folder,
// and an account whose home cannot be written (nobody's). The data folder must
// not become one under "/": the session is saved in the user's temporary
// folder and a second start continues it.
TEST(AppStart, WithoutHomeFromTheRootFolderSavesAndContinues) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the game as nobody";
  TempDir dir("nohome");
  const fs::path data = "/tmp/rustwind-65534";
  fs::remove_all(data);
  const std::string prefix =
      "setpriv --reuid=65534 --regid=65534 --clear-groups env -u HOME -u XDG_DATA_HOME -u TMPDIR "
      "sh -c 'cd / && exec " +
      Quote(RW_APP_BINARY) + " --headless ";
  const AppRun first = RunIn(dir.path, prefix + "--frames 60 --new-game'");
  ASSERT_EQ(first.exitCode, 0) << first.output;
  EXPECT_EQ(first.output.find("rustwind-data"), std::string::npos) << first.output;
  EXPECT_EQ(first.output.find("[Storage]"), std::string::npos) << first.output;
  EXPECT_EQ(first.output.find("[Settings] cannot"), std::string::npos) << first.output;
  ASSERT_TRUE(fs::is_regular_file(data / "save.json")) << first.output;

  const AppRun second = RunIn(dir.path, prefix + "--frames 30 --continue'");
  EXPECT_EQ(second.exitCode, 0) << second.output;
  EXPECT_NE(second.output.find("[Load] CharacterObject"), std::string::npos) << second.output;
  fs::remove_all(data);
}

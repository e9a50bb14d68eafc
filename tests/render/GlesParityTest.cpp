// The phone's renderer path on the desktop: the same frame drawn through
// desktop GL and through `--gles` (OpenGL ES 3.0) under one virtual display
// must come out the same, and the ES run must really have had an ES 3.0
// context, so a silent fallback to desktop GL cannot pass.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Image {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
};

Image LoadPng(const fs::path& path) {
  Image img;
  int n = 0;
  if (uint8_t* data = stbi_load(path.string().c_str(), &img.w, &img.h, &n, 4)) {
    img.rgba.assign(data, data + static_cast<size_t>(img.w) * static_cast<size_t>(img.h) * 4);
    stbi_image_free(data);
  }
  return img;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// How far two pictures of the same size are apart.
struct Difference {
  double meanAbs = 0;          // mean over every pixel and colour channel, in 0..255
  double fractionOver = 0;     // share of pixels with some channel further apart than the threshold
  int worstX = 0, worstY = 0;  // where the largest difference is
};

Difference Compare(const Image& a, const Image& b, int threshold) {
  Difference d;
  const size_t pixels = static_cast<size_t>(a.w) * static_cast<size_t>(a.h);
  uint64_t sum = 0, over = 0;
  int worst = -1;
  for (size_t i = 0; i < pixels; ++i) {
    int most = 0;
    for (size_t c = 0; c < 3; ++c) {
      const int diff = std::abs(a.rgba[i * 4 + c] - b.rgba[i * 4 + c]);
      sum += static_cast<uint64_t>(diff);
      most = std::max(most, diff);
    }
    if (most > threshold) ++over;
    if (most > worst) {
      worst = most;
      d.worstX = static_cast<int>(i % static_cast<size_t>(a.w));
      d.worstY = static_cast<int>(i / static_cast<size_t>(a.w));
    }
  }
  d.meanAbs = static_cast<double>(sum) / static_cast<double>(pixels * 3);
  d.fractionOver = static_cast<double>(over) / static_cast<double>(pixels);
  return d;
}

// Tolerances. Both paths run the same shaders (only the version line and the
// default precisions differ) with highp floats, so on one driver they differ
// by rounding at most: a level or two here and there (Mesa's llvmpipe gives
// identical pictures). A missing feature costs far more: the showcase's
// outline around the fuel canister and its dust cloud are some 1,300 and
// 1,400 pixels (0.14 % of 1280x720) off by over 100 levels, a world label a
// few hundred, the shadows or the UI tens of thousands. So at most 0.01 % of
// the pixels (92) may differ by more than 32 levels, and the mean difference
// must stay under a quarter level, which a faint change spread over the whole
// picture (fog, ambient light, a gamma or sRGB change: 2 levels everywhere)
// would exceed.
constexpr int kPixelThreshold = 32;
constexpr double kMaxFractionOver = 0.0001;
constexpr double kMaxMeanAbs = 0.25;

struct PathRun {
  int exitCode = -1;
  std::string log;
  Image image;
};

class GlesParity : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    dir_ = fs::temp_directory_path() / ("rw-gles-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  // Runs the app once per entry (its folder name and arguments), one after the
  // other under one virtual display, with `env` arguments before each; every
  // run gets a fresh data folder and leaves its log, exit code and screenshot.
  // xvfb-run -a takes the first free display number, which tests started side
  // by side can both take: the search starts at a number of this process's
  // own, and a display that failed to start is tried again elsewhere. The
  // display stack's allocations cannot be traced back (drivers without frame
  // pointers), so the children skip the leak check.
  std::vector<PathRun> RunApp(const std::string& env, const std::vector<std::pair<std::string, std::string>>& runs) {
    const fs::path script = dir_ / "runs.sh";
    std::ofstream out(script);
    for (const auto& [name, args] : runs) {
      const fs::path d = dir_ / name;
      fs::create_directories(d / "data");
      out << "'" << RW_APP_BINARY << "' " << args << " --screenshot '" << (d / "shot.png").string() << "' --data-dir '"
          << (d / "data").string() << "' > '" << (d / "log.txt").string() << "' 2>&1\necho $? > '"
          << (d / "rc").string() << "'\n";
    }
    out.close();
    const fs::path xvfbLog = dir_ / "xvfb.txt";
    int status = -1;  // xvfb-run's own also counts its clean-up; each run writes its own exit code
    for (int attempt = 0; attempt < 3; ++attempt) {
      const int first = 100 + (static_cast<int>(::getpid()) * 7 + attempt * 97) % 800;
      const std::string cmd = "env " + env + " ASAN_OPTIONS=detect_leaks=0 xvfb-run -n " + std::to_string(first) +
                              " -a -s '-screen 0 1280x720x24' sh '" + script.string() + "' > '" + xvfbLog.string() +
                              "' 2>&1";
      status = std::system(cmd.c_str());
      if (ReadText(xvfbLog).find("Xvfb failed to start") == std::string::npos) break;
    }
    std::vector<PathRun> result;
    for (const auto& [name, args] : runs) {
      const fs::path d = dir_ / name;
      PathRun& r = result.emplace_back();
      r.log = ReadText(d / "log.txt");
      const std::string rc = ReadText(d / "rc");
      r.exitCode = rc.empty() ? -1 : std::atoi(rc.c_str());
      r.image = LoadPng(d / "shot.png");
      if (rc.empty()) ADD_FAILURE() << name << " did not run (xvfb-run status " << status << "): " << ReadText(xvfbLog);
    }
    return result;
  }

  // Draws the same frames through desktop GL, then through --gles. A cap on
  // the ES version left in the environment would not be the app's own.
  void RenderBothPaths(const std::string& args) {
    auto runs = RunApp("-u MESA_GLES_VERSION_OVERRIDE", {{"desktop", args}, {"gles", args + " --gles"}});
    desktop_ = std::move(runs[0]);
    gles_ = std::move(runs[1]);
  }

  // Both runs drew a full frame without a GL or shader error, the ES run on
  // an ES 3.0 context and the desktop run on desktop GL.
  void ExpectBothPathsRan() {
    for (const PathRun* r : {&desktop_, &gles_}) {
      ASSERT_EQ(r->exitCode, 0) << r->log;
      ASSERT_EQ(r->image.w, 1280) << r->log;
      ASSERT_EQ(r->image.h, 720) << r->log;
      EXPECT_EQ(r->log.find("GL error"), std::string::npos) << r->log;
      EXPECT_EQ(r->log.find("shader does not"), std::string::npos) << r->log;
      EXPECT_EQ(r->log.find("[DevConsole]"), std::string::npos) << r->log;  // a console line that failed
      EXPECT_NE(r->log.find("back buffer: linear writes"), std::string::npos) << r->log;
    }
    EXPECT_NE(gles_.log.find("GL version: OpenGL ES 3.0 "), std::string::npos) << gles_.log;
    EXPECT_NE(gles_.log.find("GLSL: OpenGL ES GLSL ES 3.00"), std::string::npos) << gles_.log;
    EXPECT_NE(gles_.log.find("[Renderer] drawing through OpenGL ES with GLSL ES 3.00 shaders"), std::string::npos)
        << gles_.log;
    EXPECT_NE(desktop_.log.find("GL version: "), std::string::npos) << desktop_.log;
    EXPECT_EQ(desktop_.log.find("OpenGL ES"), std::string::npos) << desktop_.log;
  }

  void ExpectSamePicture() {
    const Difference d = Compare(desktop_.image, gles_.image, kPixelThreshold);
    std::printf("desktop GL against GL ES: mean difference %.4f levels, %.5f %% of pixels over %d\n", d.meanAbs,
                d.fractionOver * 100.0, kPixelThreshold);
    EXPECT_LT(d.meanAbs, kMaxMeanAbs) << "worst pixel at " << d.worstX << "," << d.worstY;
    EXPECT_LT(d.fractionOver, kMaxFractionOver) << "worst pixel at " << d.worstX << "," << d.worstY;
    // With RW_SHOTS_DIR set, the pictures are kept to look at.
    if (const char* shots = std::getenv("RW_SHOTS_DIR"); shots && *shots) {
      const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
      std::error_code ec;
      fs::create_directories(shots, ec);
      fs::copy_file(dir_ / "desktop" / "shot.png", fs::path(shots) / (name + "-desktop.png"),
                    fs::copy_options::overwrite_existing, ec);
      fs::copy_file(dir_ / "gles" / "shot.png", fs::path(shots) / (name + "-gles.png"),
                    fs::copy_options::overwrite_existing, ec);
    }
  }

  fs::path dir_;
  PathRun desktop_, gles_;
};

TEST_F(GlesParity, ShowcaseDrawsTheSameThroughBothPaths) {
  // Sky, sun shadows, a spot light, the outline, a world label, UI text, and
  // the dust, moved out from behind the car so the particles are in sight.
  RenderBothPaths("--scene showcase --frames 30 --dt 0.0166667 --seed 1 --console 'move Dust 0 0 4'");
  ExpectBothPathsRan();
  ExpectSamePicture();
}

TEST_F(GlesParity, GameSceneDrawsTheSameThroughBothPaths) {
  // A new game after a second and a half of play: the road, the car, loose
  // parts, the player's hands and the head-up display.
  RenderBothPaths("--new-game --frames 90 --dt 0.0166667 --seed 7");
  ExpectBothPathsRan();
  ExpectSamePicture();
}

TEST_F(GlesParity, WithoutAnEs3ContextTheGameStopsInsteadOfFallingBack) {
  // Mesa capped at ES 2.0 has no ES 3.0 context to give: --gles must fail
  // and say so, not carry on with desktop GL.
  const PathRun run = RunApp("MESA_GLES_VERSION_OVERRIDE=2.0", {{"gles", "--scene showcase --frames 2 --gles"}})[0];
  EXPECT_EQ(run.exitCode, 1) << run.log;
  EXPECT_NE(run.log.find("[Window] cannot create an OpenGL ES 3.0 window"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("GL version:"), std::string::npos) << run.log;
  EXPECT_TRUE(run.image.rgba.empty());
}

TEST(GlesParityCompare, ToleranceCatchesAMissingOutlineButNotRounding) {
  // The tolerance itself, on a synthetic frame: one-level noise passes; a
  // 300-pixel feature gone, or a 2-level shift everywhere, fails.
  Image a{1280, 720, std::vector<uint8_t>(1280 * 720 * 4, 128)};
  Image noisy = a;
  for (size_t i = 0; i < noisy.rgba.size(); i += 97) noisy.rgba[i] = static_cast<uint8_t>(129);
  const Difference n = Compare(a, noisy, kPixelThreshold);
  EXPECT_LT(n.meanAbs, kMaxMeanAbs);
  EXPECT_LT(n.fractionOver, kMaxFractionOver);

  Image missing = a;
  for (int i = 0; i < 300; ++i) missing.rgba[(static_cast<size_t>(400) * 1280 + static_cast<size_t>(i) * 3) * 4] = 240;
  const Difference m = Compare(a, missing, kPixelThreshold);
  EXPECT_GT(m.fractionOver, kMaxFractionOver);
  EXPECT_EQ(m.worstY, 400);

  Image shifted = a;
  for (size_t i = 0; i < shifted.rgba.size(); ++i)
    if (i % 4 != 3) shifted.rgba[i] = 130;
  EXPECT_GT(Compare(a, shifted, kPixelThreshold).meanAbs, kMaxMeanAbs);
}

}  // namespace

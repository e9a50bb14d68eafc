// Renders the showcase for real under a virtual display and checks what must
// be visible in the picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/Storage.h"
#include "engine/render/showcase/Showcase.h"
#include "tests/support/AppScreenshot.h"

namespace {

bool Near(const uint8_t* p, int r, int g, int b, int tolerance) {
  return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}

class ShowcaseScreenshot : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    image_ = TestSupport::AppScreenshot::Take(RW_APP_BINARY, "showcase", "--scene showcase --frames 30");
  }
  void SetUp() override {
    if (!image_.ran) GTEST_SKIP() << "xvfb-run is not installed";
    ASSERT_EQ(image_.exitCode, 0);
    ASSERT_EQ(image_.width, 1280);
    ASSERT_EQ(image_.height, 720);
  }
  // Pixels in a region matching a predicate.
  template <class Pred>
  static int Count(int x0, int y0, int x1, int y1, Pred pred) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += pred(image_.At(x, y)) ? 1 : 0;
    return n;
  }
  static inline TestSupport::AppScreenshot image_;
};

TEST_F(ShowcaseScreenshot, ShowsSkyLitCarOutlineTextAndGround) {
  // A bright evening sky at the top, bluer overhead than at the warm horizon,
  // even across the row: a gradient with no stray geometry up there.
  const uint8_t* top = image_.At(640, 4);
  EXPECT_GT(top[0] + top[1] + top[2], 240);
  const uint8_t* lower = image_.At(640, 200);
  EXPECT_GT(top[2] - top[0], lower[2] - lower[0]);
  EXPECT_TRUE(Near(image_.At(100, 4), top[0], top[1], top[2], 12));
  EXPECT_TRUE(Near(image_.At(1180, 4), top[0], top[1], top[2], 12));

  // The red car body: a sunlit side clearly brighter than its shaded faces.
  int lit = 0, shaded = 0;
  Count(300, 200, 1000, 560, [&](const uint8_t* p) {
    const bool red = p[0] > 2 * p[1] && p[0] > 2 * p[2];
    if (red && p[0] > 200) ++lit;
    if (red && p[0] > 40 && p[0] < 150) ++shaded;
    return false;
  });
  EXPECT_GT(lit, 2000);
  EXPECT_GT(shaded, 200);

  // The outline band around the fuel canister in its own colour.
  const Engine::Color c = Engine::ShowcaseColors::kOutline;
  const int outline = Count(0, 0, 1280, 720, [&](const uint8_t* p) {
    return Near(p, static_cast<int>(c.r * 255), static_cast<int>(c.g * 255), static_cast<int>(c.b * 255), 30);
  });
  EXPECT_GT(outline, 300);

  // The UI panel in the top-left corner: a dark backing with light text on it.
  const int dark = Count(30, 30, 350, 230, [](const uint8_t* p) { return p[0] < 90 && p[1] < 90 && p[2] < 90; });
  const int text = Count(30, 30, 350, 130, [](const uint8_t* p) { return p[0] > 200 && p[1] > 190 && p[2] > 170; });
  EXPECT_GT(dark, 20000);
  EXPECT_GT(text, 150);

  // The foreground is warm ground or road, not sky.
  const uint8_t* bottom = image_.At(640, 715);
  EXPECT_LT(bottom[2], bottom[0]);
}

}  // namespace

TEST(AppCommandLine, HeadlessRunsFramesAndConsoleCommandsThenExits) {
  const auto dir = std::filesystem::temp_directory_path() / ("rw-headless-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string log = (dir / "log.txt").string();
  const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 '") + RW_APP_BINARY +
                          "' --headless --frames 5 --dt 0.02 --scene showcase --data-dir '" + dir.string() +
                          "' --console 'time 6' --console 'nosuch' > '" + log + "' 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(log);
  const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(out.find("> time 6"), std::string::npos) << out;
  EXPECT_NE(out.find("unknown command: nosuch"), std::string::npos) << out;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// Draw calls of one showcase frame with this many props, drawn without a display.
int ShowcaseDrawCalls(int props) {
  const auto dir = std::filesystem::temp_directory_path() / ("rw-batch-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string log = (dir / "log.txt").string();
  const std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY ASAN_OPTIONS=detect_leaks=0 '") +
                          RW_APP_BINARY + "' --scene showcase --frames 2 --width 640 --height 360 --props " +
                          std::to_string(props) + " --screenshot '" + (dir / "shot.png").string() + "' --data-dir '" +
                          dir.string() + "' > '" + log + "' 2>&1";
  const int rc = std::system(cmd.c_str());
  std::ifstream in(log);
  const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  const size_t at = out.find(" draw calls)");
  if (rc != 0 || at == std::string::npos) {
    ADD_FAILURE() << out;
    return -1;
  }
  const size_t start = out.rfind(", ", at);
  return std::stoi(out.substr(start + 2, at - start - 2));
}

TEST(Batching, DrawCallsStayFlatAsPropsGrow) {
  // Props share a few meshes, so hundreds of them add only a few instanced draws.
  const int few = ShowcaseDrawCalls(0);
  const int many = ShowcaseDrawCalls(500);
  ASSERT_GT(few, 0);
  EXPECT_LE(many - few, 12);
  EXPECT_LT(many, 60);
}

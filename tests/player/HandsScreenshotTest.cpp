// The real game under a virtual display, seated in the starting car at midday
// and glancing down at the wheel: both denim sleeves come up from the bottom of
// the view and the bare hands rest on the rim. With RW_SHOTS_DIR set the frame
// is also kept there as hands_wheel.png.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class HandsScreenshot : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) return;
    const auto dir = std::filesystem::temp_directory_path() / ("rw-hands-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string png = (dir / "hands_wheel.png").string();
    const std::string script = (dir / "look.txt").string();
    std::ofstream(script) << "70 mouse_delta 0 -60\n";  // about 12 degrees down, at the wheel
    // The display stack's allocations cannot be traced back, so the child skips the leak check.
    const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0") + " xvfb-run -a -s '-screen 0 1280x720x24' '" +
                            RW_APP_BINARY + "' --new-game --console seat --console 'time 13' --screenshot '" + png +
                            "' --frames 100 --input-script '" + script + "' --data-dir '" + dir.string() + "' > '" +
                            (dir / "log.txt").string() + "' 2>&1";
    exitCode_ = std::system(cmd.c_str());
    int n = 0;
    if (uint8_t* data = stbi_load(png.c_str(), &w_, &h_, &n, 4)) {
      px_.assign(data, data + static_cast<size_t>(w_) * static_cast<size_t>(h_) * 4);
      stbi_image_free(data);
    }
    if (exitCode_ != 0) std::system(("cat '" + (dir / "log.txt").string() + "'").c_str());
    if (const char* keep = std::getenv("RW_SHOTS_DIR"); keep && *keep && exitCode_ == 0) {
      std::error_code ec;
      std::filesystem::copy_file(png, std::filesystem::path(keep) / "hands_wheel.png",
                                 std::filesystem::copy_options::overwrite_existing, ec);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    ran_ = true;
  }
  void SetUp() override {
    if (!ran_) GTEST_SKIP() << "xvfb-run is not installed";
    ASSERT_EQ(exitCode_, 0);
    ASSERT_EQ(w_, 1280);
    ASSERT_EQ(h_, 720);
  }
  // Pixels of a region (y down from the top) for which the test holds.
  template <class F>
  static int Count(int x0, int y0, int x1, int y1, F test) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint8_t* p = &px_[(static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)) * 4];
        count += test(p[0], p[1], p[2]) ? 1 : 0;
      }
    return count;
  }
  // The denim sleeves, in the cabin's shade.
  static bool Sleeve(int r, int g, int b) { return b >= 70 && b > r + 35 && b > g + 20; }
  // Skin in the shade: warm, neither the red bonnet nor the grey-brown dashboard.
  static bool Skin(int r, int g, int b) {
    return r >= 55 && r > g && g > b && g * 100 >= r * 70 && g * 100 <= r * 86 && b * 100 >= r * 55 &&
           b * 100 <= r * 78;
  }
  static inline std::vector<uint8_t> px_;
  static inline int w_ = 0, h_ = 0;
  static inline int exitCode_ = -1;
  static inline bool ran_ = false;
};

TEST_F(HandsScreenshot, BothArmsRiseFromTheBottomAndTheHandsRestOnTheWheel) {
  // A sleeve in each lower quarter, reaching up toward the middle (26,000 to 38,000 pixels).
  const int left = Count(0, 380, 640, 720, Sleeve), right = Count(640, 380, 1280, 720, Sleeve);
  EXPECT_GT(left, 20000) << "left sleeve";
  EXPECT_GT(right, 20000) << "right sleeve";
  // The hands by the rim, one each side of the middle, near the centre of the view
  // (about 600 skin pixels each; none without the arms).
  const int leftHand = Count(440, 290, 640, 420, Skin), rightHand = Count(640, 290, 840, 420, Skin);
  EXPECT_GT(leftHand, 300) << "left hand";
  EXPECT_GT(rightHand, 300) << "right hand";
}

}  // namespace

// The real game under a virtual display: the player takes the pistol lying
// ahead, raises it and fires. The frame after the shot shows the muzzle flash
// by the gun and the ammunition label in the lower right corner.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class PistolScreenshot : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) return;
    const auto dir = std::filesystem::temp_directory_path() / ("rw-gunshot-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string png = (dir / "pistol.png").string();
    const std::string script = (dir / "fire.txt").string();
    // Look down at the pistol 2.4 m ahead, take it, look up toward the road, fire twice.
    std::ofstream(script) << "30 mouse_delta 0 -175\n60 key F down\n61 key F up\n90 mouse_delta 0 135\n"
                             "130 mouse_button 0 down\n131 mouse_button 0 up\n151 mouse_button 0 down\n"
                             "152 mouse_button 0 up\n";
    // The display stack's allocations cannot be traced back, so the child skips the leak check.
    const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0") + " xvfb-run -a -s '-screen 0 1280x720x24' '" +
                            RW_APP_BINARY + "' --new-game --screenshot '" + png + "' --frames 153 --input-script '" + script +
                            "' --data-dir '" + dir.string() + "' > '" + (dir / "log.txt").string() + "' 2>&1";
    exitCode_ = std::system(cmd.c_str());
    int n = 0;
    if (uint8_t* data = stbi_load(png.c_str(), &w_, &h_, &n, 4)) {
      px_.assign(data, data + static_cast<size_t>(w_) * static_cast<size_t>(h_) * 4);
      stbi_image_free(data);
    }
    if (exitCode_ != 0) std::system(("cat '" + (dir / "log.txt").string() + "'").c_str());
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
  // Pixels of a region (y down from the top) with all three channels at least these.
  static int Bright(int x0, int y0, int x1, int y1, int r, int g, int b) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint8_t* p = &px_[(static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)) * 4];
        count += (p[0] >= r && p[1] >= g && p[2] >= b) ? 1 : 0;
      }
    return count;
  }
  static inline std::vector<uint8_t> px_;
  static inline int w_ = 0, h_ = 0;
  static inline int exitCode_ = -1;
  static inline bool ran_ = false;
};

TEST_F(PistolScreenshot, ShowsTheMuzzleFlashAndTheAmmunitionLabel) {
  // The flash: a glowing burst just ahead of the gun in the lower right
  // quarter, where the sunlit sand is far darker.
  EXPECT_GT(Bright(700, 400, 900, 560, 250, 215, 150), 150) << "no muzzle flash by the gun";
  // The label "7/9 ammo": light cream glyphs in the corner.
  EXPECT_GT(Bright(940, 610, 1240, 690, 245, 230, 190), 400) << "no ammunition label";
  // The sky above stays clear of both.
  EXPECT_EQ(Bright(0, 0, 1280, 40, 250, 215, 150), 0);
}

}  // namespace

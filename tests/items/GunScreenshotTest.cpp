// The real game under a virtual display: the player takes the pistol lying
// ahead, raises it and fires. The frame after the shot shows the muzzle flash
// by the gun and the ammunition label in the lower right corner.
#include <gtest/gtest.h>

#include "tests/support/AppScreenshot.h"

namespace {

class PistolScreenshot : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Look down at the pistol 2.4 m ahead, take it, look up toward the road, fire twice.
    shot_ = TestSupport::AppScreenshot::Take(RW_APP_BINARY, "pistol", "--new-game --frames 153",
                                             "30 mouse_delta 0 -175\n60 key F down\n61 key F up\n90 mouse_delta 0 135\n"
                                             "130 mouse_button 0 down\n131 mouse_button 0 up\n151 mouse_button 0 down\n"
                                             "152 mouse_button 0 up\n");
  }
  void SetUp() override {
    if (!shot_.ran) GTEST_SKIP() << "xvfb-run is not installed";
    ASSERT_EQ(shot_.exitCode, 0);
    ASSERT_EQ(shot_.width, 1280);
    ASSERT_EQ(shot_.height, 720);
  }
  // Pixels of a region (y down from the top) with all three channels at least these.
  static int Bright(int x0, int y0, int x1, int y1, int r, int g, int b) {
    return shot_.Count(x0, y0, x1, y1, [=](int pr, int pg, int pb) { return pr >= r && pg >= g && pb >= b; });
  }
  static inline TestSupport::AppScreenshot shot_;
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

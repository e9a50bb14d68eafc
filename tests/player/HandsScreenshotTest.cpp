// The real game under a virtual display, seated in the starting car at midday
// and glancing down at the wheel: both denim sleeves come up from the bottom of
// the view and the bare hands rest on the rim. With RW_SHOTS_DIR set the frame
// is also kept there as hands_wheel.png.
#include <gtest/gtest.h>

#include "tests/support/AppScreenshot.h"

namespace {

class HandsScreenshot : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // About 12 degrees down, at the wheel.
    shot_ = TestSupport::AppScreenshot::Take(RW_APP_BINARY, "hands_wheel",
                                             "--new-game --console seat --console 'time 13' --frames 100",
                                             "70 mouse_delta 0 -60\n");
  }
  void SetUp() override {
    if (!shot_.ran) GTEST_SKIP() << "xvfb-run is not installed";
    ASSERT_EQ(shot_.exitCode, 0);
    ASSERT_EQ(shot_.width, 1280);
    ASSERT_EQ(shot_.height, 720);
  }
  template <class F>
  static int Count(int x0, int y0, int x1, int y1, F test) {
    return shot_.Count(x0, y0, x1, y1, test);
  }
  // The denim sleeves, in the cabin's shade.
  static bool Sleeve(int r, int g, int b) { return b >= 70 && b > r + 35 && b > g + 20; }
  // Skin in the shade: warm, neither the red bonnet nor the grey-brown dashboard.
  static bool Skin(int r, int g, int b) {
    return r >= 55 && r > g && g > b && g * 100 >= r * 70 && g * 100 <= r * 86 && b * 100 >= r * 55 &&
           b * 100 <= r * 78;
  }
  static inline TestSupport::AppScreenshot shot_;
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

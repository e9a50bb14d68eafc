#include "tests/ui/UiFixture.h"

namespace UiTest {
namespace {

void ExpectRect(const UiRect& r, Vec2 min, Vec2 size, const std::string& what) {
  EXPECT_NEAR(r.min.x, min.x, 1e-3f) << what;
  EXPECT_NEAR(r.min.y, min.y, 1e-3f) << what;
  EXPECT_NEAR(r.size.x, size.x, 1e-3f) << what;
  EXPECT_NEAR(r.size.y, size.y, 1e-3f) << what;
}

TEST(UiLayout, AnchorsAndPivotsFollowTheScaledScreen) {
  struct Case {
    Vec2 screen;
    float match;
    float scale;  // expected pixels per canvas unit
  } cases[] = {
      {{1920, 1080}, 0.0f, 1.0f},
      {{960, 540}, 0.0f, 0.5f},
      {{2400, 1080}, 1.0f, 1.0f},   // wide phone, matching height
      {{2400, 1080}, 0.0f, 1.25f},  // same phone, matching width
  };
  for (const Case& c : cases) {
    UiWorld w(c.screen);
    GameObject* canvas = w.MakeCanvas();
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->referenceResolution = Vec2(1920, 1080);
    scaler->matchWidthOrHeight = c.match;
    const float s = c.scale;
    const Vec2 units = c.screen / s;  // canvas size in canvas units
    const std::string what = std::to_string(int(c.screen.x)) + " match " + std::to_string(c.match);

    ExpectRect(canvas->GetComponent<RectTransform>()->ScreenRect(), Vec2(0), c.screen, what + " canvas");

    // Lower-left corner box.
    RectTransform* corner = w.MakeRect("corner", canvas, Vec2(10, 20), Vec2(100, 50));
    ExpectRect(corner->ScreenRect(), Vec2(10, 20) * s, Vec2(100, 50) * s, what + " corner");

    // Stretched with a 10-unit margin.
    RectTransform* panel = w.MakeRect("panel", canvas, Vec2(0), Vec2(-20, -20));
    panel->anchorMax = Vec2(1);
    panel->pivot = Vec2(0.5f);
    ExpectRect(panel->ScreenRect(), Vec2(10) * s, (units - Vec2(20)) * s, what + " panel");

    // Top-right corner, pivot at its own top-right, 5 units in.
    RectTransform* badge = w.MakeRect("badge", canvas, Vec2(-5, -5), Vec2(40, 40));
    badge->anchorMin = badge->anchorMax = badge->pivot = Vec2(1);
    ExpectRect(badge->ScreenRect(), (units - Vec2(45)) * s, Vec2(40) * s, what + " badge");

    // Centred child of the panel, scaled 2x around its centre pivot.
    RectTransform* knob = w.MakeRect("knob", panel->GetGameObject(), Vec2(0), Vec2(30, 10));
    knob->anchorMin = knob->anchorMax = knob->pivot = Vec2(0.5f);
    knob->GetTransform()->SetLocalScale(Vec3(2, 2, 1));
    const Vec2 centre = units * 0.5f * s;
    ExpectRect(knob->ScreenRect(), centre - Vec2(30, 10) * s, Vec2(60, 20) * s, what + " knob");
  }
}

TEST(UiLayout, ScreenPointsMapIntoLocalSpaceWithHalfOpenEdges) {
  UiWorld w(Vec2(800, 600));
  GameObject* canvas = w.MakeCanvas();
  RectTransform* area = w.MakeRect("area", canvas, Vec2(100, 100), Vec2(200, 100));
  area->pivot = Vec2(0.5f);  // pivot in the middle: local (0,0) is the centre
  area->anchoredPosition = Vec2(200, 150);
  Vec2 local;
  ASSERT_TRUE(area->ScreenPointToLocalPoint(Vec2(210, 160), local));
  EXPECT_NEAR(local.x, 10, 1e-4f);
  EXPECT_NEAR(local.y, 10, 1e-4f);
  EXPECT_TRUE(area->ContainsScreenPoint(Vec2(100, 100)));   // minimum edges inside
  EXPECT_FALSE(area->ContainsScreenPoint(Vec2(300, 150)));  // maximum edges outside
  EXPECT_FALSE(area->ContainsScreenPoint(Vec2(150, 200)));
  EXPECT_TRUE(area->ContainsScreenPoint(Vec2(299.5f, 199.5f)));

  // A rectangle scaled to nothing maps no point back.
  area->GetTransform()->SetLocalScale(Vec3(0, 1, 1));
  EXPECT_FALSE(area->ScreenPointToLocalPoint(Vec2(200, 150), local));
  EXPECT_FALSE(area->ContainsScreenPoint(Vec2(200, 150)));
}

TEST(UiLayout, SetScreenPositionPlacesThePivotUnderAPoint) {
  UiWorld w(Vec2(960, 540));
  GameObject* canvas = w.MakeCanvas();
  canvas->AddComponent<CanvasScaler>()->referenceResolution = Vec2(1920, 1080);  // scale 0.5
  RectTransform* base = w.MakeRect("base", canvas, Vec2(0), Vec2(200, 200));
  base->anchorMin = base->anchorMax = base->pivot = Vec2(0.5f);
  base->SetScreenPosition(Vec2(100, 80));
  EXPECT_NEAR(base->LocalToScreen().origin.x, 100, 1e-3f);
  EXPECT_NEAR(base->LocalToScreen().origin.y, 80, 1e-3f);
  // Handle inside the base: its anchored position is in canvas units.
  RectTransform* handle = w.MakeRect("handle", base->GetGameObject(), Vec2(100, 0), Vec2(50, 50));
  handle->anchorMin = handle->anchorMax = handle->pivot = Vec2(0.5f);
  EXPECT_NEAR(handle->LocalToScreen().origin.x, 150, 1e-3f);  // 100 units at 0.5 px per unit
}

TEST(UiLayout, ScalerFallsBackToOneForDegenerateInput) {
  CanvasScaler s;
  s.referenceResolution = Vec2(0, 1080);
  EXPECT_EQ(s.ComputeScale(Vec2(1920, 1080)), 1.0f);
  s.referenceResolution = Vec2(1920, 1080);
  EXPECT_EQ(s.ComputeScale(Vec2(0, 0)), 1.0f);
  s.screenMatchMode = CanvasScaler::ScreenMatchMode::Expand;
  EXPECT_FLOAT_EQ(s.ComputeScale(Vec2(3840, 1080)), 1.0f);
  s.screenMatchMode = CanvasScaler::ScreenMatchMode::Shrink;
  EXPECT_FLOAT_EQ(s.ComputeScale(Vec2(3840, 1080)), 2.0f);
  s.uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
  s.scaleFactor = 0;
  EXPECT_EQ(s.ComputeScale(Vec2(1920, 1080)), 1.0f);
}

}  // namespace
}  // namespace UiTest

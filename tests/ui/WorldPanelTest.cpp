#include <set>

#include "tests/ui/UiFixture.h"

namespace UiTest {
namespace {

// A pinhole camera at the origin looking along +z: 400 px per metre at 1 m.
bool Project(const Vec3& p, Vec2& screen, float& ppm) {
  if (p.z <= 0.1f) return false;
  ppm = 400.0f / p.z;
  screen = Vec2(400, 300) + Vec2(p.x, p.y) * ppm;
  return true;
}

TEST(UiWorldPanel, FacesTheCameraAtItsPositionAndScalesWithDistance) {
  UiWorld w(Vec2(800, 600));
  w.ui.SetWorldProjector(Project);
  EventSystem* es = w.MakeEventSystem();
  GameObject* panel = w.MakeCanvas(0);
  panel->GetComponent<Canvas>()->renderMode = Canvas::RenderMode::WorldSpace;
  auto* root = panel->GetComponent<RectTransform>();
  root->sizeDelta = Vec2(100, 50);
  panel->GetTransform()->SetLocalScale(Vec3(0.01f));  // 1 unit = 1 cm: the panel is 1 m x 0.5 m
  panel->GetTransform()->SetPosition(Vec3(0, 0, 2));  // 200 px per metre there
  Image* bg = w.MakeImage("bg", panel, Vec2(0), Vec2(0));
  bg->GetComponent<RectTransform>()->Stretch();

  UiRect r = bg->GetComponent<RectTransform>()->ScreenRect();
  EXPECT_NEAR(r.size.x, 200, 1e-3f);
  EXPECT_NEAR(r.size.y, 100, 1e-3f);
  EXPECT_NEAR(r.Center().x, 400, 1e-3f);
  EXPECT_NEAR(r.Center().y, 300, 1e-3f);
  EXPECT_EQ(es->Raycast(Vec2(400, 300)), bg->GetGameObject());

  // Twice as far: half the size.
  panel->GetTransform()->SetPosition(Vec3(0, 0, 4));
  EXPECT_NEAR(bg->GetComponent<RectTransform>()->ScreenRect().size.x, 100, 1e-3f);

  // Behind the camera: not drawn and not hit.
  panel->GetTransform()->SetPosition(Vec3(0, 0, -3));
  EXPECT_TRUE(w.ui.BuildDrawList(800, 600).vertices.empty());
  EXPECT_EQ(es->Raycast(Vec2(400, 300)), nullptr);

  // World panels draw before (under) the overlays.
  panel->GetTransform()->SetPosition(Vec3(0, 0, 2));
  GameObject* hud = w.MakeCanvas(-10);
  w.MakeImage("hud", hud, Vec2(0), Vec2(10, 10))->color = Color(0, 1, 0, 1);
  const UiDrawList& list = w.ui.BuildDrawList(800, 600);
  ASSERT_EQ(list.vertices.size(), 8u);
  EXPECT_EQ(list.vertices[4].color, Color(0, 1, 0, 1));
}

TEST(UiWorldPanel, SmoothlyScaledTextReusesAFewRasterSizes) {
  std::set<float> sizes;
  float last = 0;
  for (float px = 8; px <= 256; px += 0.25f) {
    const float r = Font::RasterSize(px);
    EXPECT_GE(r, last);  // never shrinks as the wanted size grows
    EXPECT_NEAR(r / px, 1.0f, px <= 24 ? 0.07f : 0.06f) << px;
    last = r;
    sizes.insert(r);
  }
  EXPECT_LT(sizes.size(), 50u);  // rather than one atlas size per pixel
  EXPECT_EQ(Font::RasterSize(16.4f), 16.0f);
}

}  // namespace
}  // namespace UiTest

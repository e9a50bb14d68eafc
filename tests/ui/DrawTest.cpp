/*
 * Builds small canvases in an 800 by 600 UiWorld and inspects the draw list that BuildDrawList
 * returns: vertices, indices, clip rectangles and images. Layout coordinates have their origin at
 * the bottom left and draw coordinates at the top left, so a layout height y appears as 600 - y. A
 * plain image gives four vertices, starting at its top-left corner with the bottom-right one at
 * offset 2, which is why the tests can index vertices directly.
 */
#include <limits>

#include "engine/ui/RectMask.h"
#include "tests/ui/UiFixture.h"

namespace UiTest {
namespace {

// The vertices of the draw list that fall in the quad of one image.
Vec4 VertexColorAt(const UiDrawList& list, Vec2 drawPoint) {
  // Finds a vertex lying on the point, not a quad that contains it, so callers must pass an exact
  // corner.
  for (const UiVertex& v : list.vertices)
    if (glm::distance(v.position, drawPoint) < 0.01f) return v.color;
  // No real colour has negative components, so this value means that nothing was drawn there.
  return Vec4(-1);
}

TEST(UiDraw, QuadsFlipToTopLeftOriginAndFollowCanvasOrder) {
  UiWorld w(Vec2(800, 600));
  GameObject* top = w.MakeCanvas(10);
  GameObject* bottom = w.MakeCanvas(-1);
  w.MakeImage("onTop", top, Vec2(10, 20), Vec2(100, 50))->color = Color(1, 0, 0, 1);
  w.MakeImage("below", bottom, Vec2(0), Vec2(10, 10))->color = Color(0, 0, 1, 1);
  const UiDrawList& list = w.ui.BuildDrawList(800, 600);
  ASSERT_EQ(list.vertices.size(), 8u);
  EXPECT_EQ(list.vertices[0].color, Color(0, 0, 1, 1));  // the lower sorting order first
  // The box spans 20 to 70 in layout height, so its top is drawn at 600 - 70 = 530 and its bottom
  // at 600 - 20 = 580. Its vertices start at 4 because the lower canvas takes the first four.
  EXPECT_EQ(list.vertices[4].position, Vec2(10, 530));   // top-left of the red box
  EXPECT_EQ(list.vertices[6].position, Vec2(110, 580));  // bottom-right
  EXPECT_EQ(list.indices.size(), 12u);
  uint32_t indexed = 0;
  // The commands together must cover both quads, two triangles of three indices each.
  for (const UiDrawCommand& c : list.commands) indexed += c.indexCount;
  EXPECT_EQ(indexed, 12u);
}

TEST(UiDraw, CanvasGroupAlphaMultipliesDownTheTree) {
  UiWorld w(Vec2(800, 600));
  GameObject* canvas = w.MakeCanvas();
  canvas->AddComponent<CanvasGroup>()->alpha = 0.5f;
  RectTransform* panel = w.MakeRect("panel", canvas, Vec2(0), Vec2(400, 400));
  panel->GetGameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
  Image* inner = w.MakeImage("inner", panel->GetGameObject(), Vec2(0), Vec2(10, 10));
  inner->color = Color(1, 1, 1, 0.8f);
  w.MakeImage("outer", canvas, Vec2(500, 0), Vec2(10, 10));
  Image* own = w.MakeImage("own", panel->GetGameObject(), Vec2(100, 0), Vec2(10, 10));
  // Its own group keeps the default alpha, so with the parents ignored the image stays fully
  // opaque.
  own->GetGameObject()->AddComponent<CanvasGroup>()->ignoreParentGroups = true;
  Image* hidden = w.MakeImage("hidden", canvas, Vec2(200, 0), Vec2(10, 10));
  hidden->GetGameObject()->SetActive(false);
  Image* disabled = w.MakeImage("disabled", canvas, Vec2(300, 0), Vec2(10, 10));
  disabled->SetEnabled(false);

  const UiDrawList& list = w.ui.BuildDrawList(800, 600);
  // Three visible images of four vertices each. The disabled image is covered by this count alone,
  // while the inactive one is also looked up by position below.
  EXPECT_EQ(list.vertices.size(), 12u);                          // inner, own, outer
  EXPECT_FLOAT_EQ(VertexColorAt(list, Vec2(0, 590)).a, 0.2f);    // 0.5 * 0.5 * 0.8
  EXPECT_FLOAT_EQ(VertexColorAt(list, Vec2(500, 590)).a, 0.5f);  // only the canvas group
  EXPECT_FLOAT_EQ(VertexColorAt(list, Vec2(100, 590)).a, 1.0f);  // ignores the groups above
  EXPECT_EQ(VertexColorAt(list, Vec2(200, 590)), Vec4(-1));

  // Faded out entirely: nothing drawn, but the layout is unchanged.
  canvas->GetComponent<CanvasGroup>()->alpha = 0;
  EXPECT_EQ(w.ui.BuildDrawList(800, 600).vertices.size(), 4u);  // only "own"
}

TEST(UiDraw, MaskClipsDrawingAndPointers) {
  UiWorld w(Vec2(800, 600));
  EventSystem* es = w.MakeEventSystem();
  GameObject* canvas = w.MakeCanvas();
  RectTransform* view = w.MakeRect("view", canvas, Vec2(100, 100), Vec2(100, 100));
  view->GetGameObject()->AddComponent<RectMask>();
  // The offset is relative to the view, so the content spans 50 to 350 on both axes and overhangs
  // the mask on every side.
  Image* content = w.MakeImage("content", view->GetGameObject(), Vec2(-50, -50), Vec2(300, 300));
  const UiDrawList& list = w.ui.BuildDrawList(800, 600);
  ASSERT_EQ(list.commands.size(), 1u);
  // Stored as x, y, width and height. The mask's top edge is at layout height 200, which becomes
  // 600 - 200 = 400.
  EXPECT_EQ(list.commands[0].clip, Vec4(100, 400, 100, 100));  // top-left origin
  // Pointer positions use the bottom-left origin, unlike the clip rectangle.
  EXPECT_EQ(es->Raycast(Vec2(150, 150)), content->GetGameObject());
  EXPECT_EQ(es->Raycast(Vec2(60, 60)), nullptr);  // on the content but outside the mask
}

TEST(UiDraw, RoundedImageStaysInsideItsRect) {
  UiWorld w(Vec2(800, 600));
  GameObject* canvas = w.MakeCanvas();
  Image* img = w.MakeImage("pill", canvas, Vec2(100, 100), Vec2(200, 40));
  img->cornerRadius = 50;  // more than half the height: clamped to a pill
  const UiDrawList& list = w.ui.BuildDrawList(800, 600);
  // The corners are real geometry, so a rounded image needs more than the four vertices of a plain
  // quad.
  EXPECT_GT(list.vertices.size(), 4u);
  // Half the height is 20, so a radius of 50 left unclamped could push corner points outside the
  // box. In draw space the box runs from 600 - 140 = 460 to 600 - 100 = 500.
  for (const UiVertex& v : list.vertices) {
    EXPECT_GE(v.position.x, 100 - 1e-3f);
    EXPECT_LE(v.position.x, 300 + 1e-3f);
    EXPECT_GE(v.position.y, 460 - 1e-3f);
    EXPECT_LE(v.position.y, 500 + 1e-3f);
  }
  EXPECT_EQ(list.indices.size() % 3, 0u);
  // Every index must refer to an existing vertex, and the count above must make whole triangles.
  for (uint32_t i : list.indices) EXPECT_LT(i, list.vertices.size());
}

TEST(UiDraw, TextLabelDrawsInsideItsRectAndFitsWhenAsked) {
  UiWorld w(Vec2(800, 600));
  GameObject* canvas = w.MakeCanvas();
  RectTransform* rt = w.MakeRect("label", canvas, Vec2(100, 100), Vec2(200, 60));
  auto* text = rt->GetGameObject()->AddComponent<Text>();
  ITextLabel* label = text;
  label->SetText("<color=red>Fuel</color> low<br>Find a canister");
  // The label returns the text with its markup intact; tags are interpreted only for layout and
  // drawing.
  EXPECT_EQ(label->GetText(), "<color=red>Fuel</color> low<br>Find a canister");
  text->fontSize = 20;
  const UiDrawList& list = w.ui.BuildDrawList(800, 600);
  ASSERT_FALSE(list.vertices.empty());
  // The break tag produces the second line.
  EXPECT_EQ(text->LastLayout().LineCount(), 2);
  EXPECT_EQ(list.vertices[0].color, Color(1, 0, 0, 1));
  for (const UiVertex& v : list.vertices) {
    EXPECT_GE(v.position.x, 100.0f);
    EXPECT_LE(v.position.x, 300.0f);
    EXPECT_GE(v.position.y, 440.0f);  // 600 - 160
  }

  // Far too much text for the box: best fit shrinks it until it fits.
  text->SetText("Press the key to take the wheel and carry it to the car before nightfall comes");
  text->bestFit = true;
  text->minSize = 6;
  text->maxSize = 40;
  w.ui.BuildDrawList(800, 600);
  // The result must come from the 6 to 40 range and fall below the fixed size of 20 set earlier.
  EXPECT_LT(text->ResolvedFontSize(), 20.0f);
  EXPECT_GE(text->ResolvedFontSize(), 6.0f);
  // The layout size is multiplied by LayoutScale before it is compared with the box height of 60,
  // with half a unit of slack.
  EXPECT_LE(text->LastLayout().size.y * text->LayoutScale(), 60.5f);

  // Broken sizes from content draw something sane instead of undefined behaviour.
  text->minSize = std::numeric_limits<float>::quiet_NaN();
  text->maxSize = std::numeric_limits<float>::infinity();
  // No values are checked for these sizes; the build only has to finish, first with best fit and
  // then with a fixed size.
  w.ui.BuildDrawList(800, 600);
  text->bestFit = false;
  text->fontSize = std::numeric_limits<float>::quiet_NaN();
  w.ui.BuildDrawList(800, 600);
}

}  // namespace
}  // namespace UiTest

namespace UiTest {
namespace {

TEST(UiDraw, TextureSpritesDrawTheirPartOfTheTexture) {
  UiWorld w(Vec2(800, 600));
  GameObject* canvas = w.MakeCanvas();
  Image* img = w.MakeImage("icon", canvas, Vec2(0), Vec2(64, 64));
  auto tex = std::make_shared<Texture2D>(4, 2);
  // The right half of the texture's bottom row.
  img->textureSprite = Sprite::Create(tex, Engine::Rect{2, 0, 2, 1}, Vec2(0), 100, 0, SpriteMeshType::FullRect);
  const UiDrawList& list = w.ui.BuildDrawList(800, 600);
  ASSERT_EQ(list.commands.size(), 1u);
  const UiImage* uploaded = list.commands[0].image;
  ASSERT_NE(uploaded, nullptr);
  EXPECT_NE(uploaded->id, 0u);
  EXPECT_EQ(uploaded->width, 4);
  // The part starts at column 2 of 4, so u runs from 0.5 to 1. Sprite rectangles count rows from
  // the bottom but v runs downwards, so the bottom row of two is v 0.5 to 1.
  EXPECT_EQ(list.vertices[0].uv, Vec2(0.5f, 0.5f));  // top-left of the quad
  EXPECT_EQ(list.vertices[2].uv, Vec2(1.0f, 1.0f));  // bottom-right
  const uint32_t version = uploaded->version;
  w.ui.BuildDrawList(800, 600);
  // The pointer came from the first build and is read after the second, so the image must outlive
  // a rebuild.
  EXPECT_EQ(uploaded->version, version);  // unchanged texture: no new upload
}

}  // namespace
}  // namespace UiTest

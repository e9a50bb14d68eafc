/*
 * Builds a small demo panel out of nested top-left rectangles and plugs the UI into the renderer
 * through callbacks. The panel code runs once per scene and leaves its objects in that scene. The
 * callbacks run when the renderer asks: one maps a world point to the screen with its scale, the
 * other turns a string into an alpha bitmap by copying glyphs out of the font's atlas pages.
 */
#include "app/ShowcaseUi.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace App {

using namespace Engine;
using namespace Engine::UI;

// Anchors and pivot all sit at (0, 1), the parent's top-left corner, where y grows upward. The y
// of pos is therefore negated: (24, 24) is stored as (24, -24), 24 units in and 24 down.
RectTransform* TopLeftRect(const char* name, GameObject* parent, Vec2 pos, Vec2 size) {
  GameObject* go = GameObject::Create(name, parent->GetScene());
  go->GetTransform()->SetParent(parent->GetTransform(), false);
  auto* rt = go->AddComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = rt->pivot = Vec2(0, 1);
  rt->anchoredPosition = Vec2(pos.x, -pos.y);
  rt->sizeDelta = size;
  return rt;
}

namespace {

Text* Label(const char* name, GameObject* parent, Vec2 pos, Vec2 size, const std::string& text, float fontSize) {
  auto* t = TopLeftRect(name, parent, pos, size)->GetGameObject()->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = Color(0.96f, 0.93f, 0.86f, 1);
  return t;
}

}  // namespace

void BuildShowcaseUi(Scene& scene) {
  GameObject::Create("EventSystem", &scene)->AddComponent<EventSystem>();
  GameObject* canvas = GameObject::Create("Canvas", &scene);
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>();
  auto* scaler = canvas->AddComponent<CanvasScaler>();
  scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = Vec2(1280, 720);

  auto* panel = TopLeftRect("Panel", canvas, Vec2(24, 24), Vec2(330, 214))->GetGameObject()->AddComponent<Image>();
  panel->color = Color(0.08f, 0.07f, 0.06f, 0.72f);
  panel->cornerRadius = 10.0f;
  // Positions below are relative to the panel, so the button at (18, 112) in a panel at (24, 24)
  // lands at (42, 136) on the canvas.
  GameObject* p = panel->GetGameObject();
  Label("Title", p, Vec2(18, 14), Vec2(300, 40), "<color=#FFB347><b>RUSTWIND</b></color>  Day 3", 26.0f);
  Label("Info", p, Vec2(18, 54), Vec2(300, 50),
        "Fuel <color=#FF6A4D>low</color> · Engine <color=#9BE37B>ok</color><br>Golden hour, 17:24", 17.0f);

  auto* button = TopLeftRect("Button", p, Vec2(18, 112), Vec2(140, 38))->GetGameObject()->AddComponent<Image>();
  button->color = Color(0.93f, 0.55f, 0.2f, 1);
  button->cornerRadius = 8.0f;
  button->GetGameObject()->AddComponent<Button>()->targetGraphic = button;
  // The label has the button's own size, so centring the text in the label centres it on the
  // button.
  auto* buttonText = Label("Text", button->GetGameObject(), Vec2(0, 0), Vec2(140, 38), "<b>Drive</b>", 19.0f);
  buttonText->alignment = TextAnchor::MiddleCenter;
  buttonText->color = Color(0.12f, 0.07f, 0.04f, 1);

  Label("Volume", p, Vec2(18, 166), Vec2(90, 30), "Volume", 16.0f);
  auto* track = TopLeftRect("Slider", p, Vec2(100, 174), Vec2(206, 12))->GetGameObject()->AddComponent<Image>();
  track->color = Color(0.3f, 0.27f, 0.24f, 1);
  track->cornerRadius = 6.0f;
  GameObject* fillArea = track->GetGameObject();
  RectTransform* fill = TopLeftRect("Fill", fillArea, Vec2(0, 0), Vec2(0, 12));
  auto* fillImage = fill->GetGameObject()->AddComponent<Image>();
  fillImage->color = Color(0.93f, 0.55f, 0.2f, 1);
  fillImage->cornerRadius = 6.0f;
  // The slider sits on the track's object, which makes the track both its target graphic and the
  // parent of the fill.
  auto* slider = fillArea->AddComponent<Slider>();
  slider->targetGraphic = track;
  slider->fillRect = fill;
  slider->SetValueWithoutNotify(0.65f);
}

void ConnectUiToRenderer(Renderer& renderer) {
  auto& ui = Runtime::Get().Service<UiSystem>();
  renderer.SetOverlayProvider(UiSystem::OverlayProvider());
  ui.SetWorldProjector([](const Vec3& world, Vec2& screen, float& pixelsPerMetre) {
    Camera* cam = Camera::Main();
    // False tells the caller that there is no usable projection; screen and pixelsPerMetre are
    // then left unwritten.
    if (!cam) return false;
    const Vec3 p = cam->WorldToScreenPoint(world);
    // Rejects points behind the camera or nearer than the near plane, which also keeps the depth
    // used as a divisor below away from zero.
    if (p.z <= cam->NearClipPlane()) return false;
    screen = Vec2(p);
    // Half the height of the view, in metres, at the point's depth. With a 60 degree field of
    // view, depth 10 and a 720 pixel screen: 10 * tan(30°) = 5.77, so 720 / 11.55 gives about 62
    // pixels per metre.
    const float halfHeight = p.z * std::tan(glm::radians(cam->FieldOfView()) * 0.5f);
    pixelsPerMetre = static_cast<float>(Camera::ScreenSize().y) / (2.0f * halfHeight);
    return true;
  });
  // World labels: the text laid out with the UI font and copied out of its atlas.
  renderer.SetTextRasterizer([](const std::string& text, int pixelHeight) {
    Font& font = Font::Default();
    TextSettings s;
    s.fontSize = static_cast<float>(pixelHeight);
    s.wrap = false;
    const TextLayout layout = font.Layout(text, Vec2(8192, 2048), s);
    TextBitmap bmp;
    // One spare pixel on each side: a layout 40.3 wide gives ceil 41 + 2 = 43 columns, and a glyph
    // at x 0 starts in column 1.
    bmp.width = static_cast<int>(std::ceil(layout.size.x)) + 2;
    bmp.height = static_cast<int>(std::ceil(layout.size.y)) + 2;
    // A width of 2 is the border alone, so text with nothing to draw returns an empty bitmap.
    if (layout.glyphs.empty() || bmp.width <= 2) return TextBitmap{};
    bmp.alpha.assign(static_cast<size_t>(bmp.width) * static_cast<size_t>(bmp.height), 0);
    const auto& pages = font.Pages();
    for (const PlacedGlyph& g : layout.glyphs) {
      if (g.page < 0 || g.page >= static_cast<int>(pages.size())) continue;
      const UiImage& page = *pages[static_cast<size_t>(g.page)];
      const int ox = static_cast<int>(std::lround(g.min.x)) + 1, oy = static_cast<int>(std::lround(g.min.y)) + 1;
      for (int y = 0; y < g.atlasH; ++y)
        for (int x = 0; x < g.atlasW; ++x) {
          const int dx = ox + x, dy = oy + y, sx = g.atlasX + x, sy = g.atlasY + y;
          // Rounding can push a glyph's edge past the bitmap, and its box can reach past the page;
          // such pixels are skipped, not written out of bounds.
          if (dx < 0 || dy < 0 || dx >= bmp.width || dy >= bmp.height || sx >= page.width || sy >= page.height)
            continue;
          uint8_t& d = bmp.alpha[static_cast<size_t>(dy) * static_cast<size_t>(bmp.width) + static_cast<size_t>(dx)];
          // Glyph boxes may overlap, so the larger alpha wins and a neighbour's transparent margin
          // cannot erase ink already copied. The page holds four bytes per pixel, and + 3 picks
          // the alpha.
          d = std::max(
              d,
              page.rgba[(static_cast<size_t>(sy) * static_cast<size_t>(page.width) + static_cast<size_t>(sx)) * 4 + 3]);
        }
    }
    return bmp;
  });
}

}  // namespace App

/*
 * Lays out a label's text and writes its glyphs into the frame's draw list. Populate compares the
 * current inputs with those saved in cache_ and runs the font layout again only when one differs,
 * then emits the cached layout at this frame's place and tint. The layout is in raster pixels, and
 * layoutScale stretches it to screen pixels. PreferredSize measures on its own and leaves the
 * cache alone.
 */
#include "engine/ui/Text.h"

#include <cmath>

namespace Engine::UI {

TextSettings Text::Settings(float pixelSize) const {
  TextSettings s;
  s.fontSize = pixelSize;
  s.alignment = alignment;
  s.wrap = wrap;
  s.lineSpacing = lineSpacing;
  s.color = color;
  s.richText = richText;
  return s;
}

// Measures at fontSize even when bestFit is on; the width goes in as 0 without wrapping or without
// a rectangle.
Vec2 Text::PreferredSize() const {
  const RectTransform* rt = GetRectTransform();
  const float width = rt ? rt->Rect().size.x : 0.0f;
  std::vector<TextSpan> spans =
      richText ? ParseRichText(text, color, bold) : std::vector<TextSpan>{TextSpan{text, color, bold}};
  return GetFont().Layout(spans, Vec2(wrap ? width : 0.0f, 0), Settings(fontSize)).size;
}

void Text::Populate(UiDrawContext& ctx) {
  if (text.empty()) return;
  const UiXform& xf = ctx.xf;
  const UiRect r = ctx.ScreenRect();
  const float scale = std::abs(xf.scale.y);
  // Written as negations so that a NaN scale or width also returns here, before the divisions
  // below.
  if (!(scale > 0) || !std::isfinite(scale) || !(r.size.x > 0)) return;
  const float pixelSize = fontSize * scale;
  // Laid out at a raster size near the wanted one, then stretched to it.
  const auto rasterOf = [&](float canvasSize) { return Font::RasterSize(canvasSize * scale); };
  Font& font = GetFont();
  Cache& c = cache_;
  // Tint and canvas alpha are not compared, so a fade reuses the layout.
  const bool same = c.text == text && c.pixelSize == pixelSize && c.box == r.size && c.alignment == alignment &&
                    c.wrap == wrap && c.rich == richText && c.bold == bold && c.bestFit == bestFit &&
                    c.minSize == minSize && c.maxSize == maxSize && c.lineSpacing == lineSpacing && c.color == color &&
                    c.font == &font;
  if (!same) {
    const std::vector<TextSpan> spans =
        richText ? ParseRichText(text, color, bold) : std::vector<TextSpan>{TextSpan{text, color, bold}};
    float size = fontSize;
    if (bestFit) {
      // Largest whole size that fits, searched in canvas units.
      const auto sane = [](float v) { return std::isfinite(v) ? Math::Clamp(v, 1.0f, 1000.0f) : 1.0f; };
      const float a = sane(minSize), b = sane(maxSize);
      int lo = static_cast<int>(std::ceil(std::min(a, b)));
      int hi = static_cast<int>(std::floor(std::max(a, b)));
      const auto fits = [&](int s) {
        const float raster = rasterOf(static_cast<float>(s));
        const float k = static_cast<float>(s) * scale / raster;
        const TextLayout l = font.Layout(spans, r.size / k, Settings(raster));
        return l.size.y * k <= r.size.y + 0.5f && l.size.x * k <= r.size.x + 0.5f;
      };
      // Binary search, which relies on smaller sizes fitting whenever a larger one does: from 10
      // to 40 it tries 25, then 33 if that fits or 17 if not. When nothing fits, the smallest size
      // stays.
      int best = lo;
      while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (fits(mid)) best = mid, lo = mid + 1;
        else hi = mid - 1;
      }
      size = static_cast<float>(best);
    }
    const float raster = rasterOf(size);
    // A 24-unit font at scale 2 wants 48 pixels; with a 40-pixel raster the factor is 1.2, so a
    // 300-pixel box is laid out as 250.
    c.layoutScale = size * scale / raster;
    c.layout = font.Layout(spans, r.size / c.layoutScale, Settings(raster));
    c.resolvedSize = size;
    c.text = text, c.pixelSize = pixelSize, c.box = r.size, c.alignment = alignment, c.wrap = wrap;
    c.rich = richText, c.bold = bold, c.bestFit = bestFit, c.minSize = minSize, c.maxSize = maxSize;
    c.lineSpacing = lineSpacing, c.color = color, c.font = &font;
  }
  Color tint = Tint();
  tint.a *= ctx.alpha;
  font.Emit(c.layout, ctx.ToDraw(Vec2(r.min.x, r.Max().y)), ctx.list, ctx.clip, tint, c.layoutScale);
}

}  // namespace Engine::UI

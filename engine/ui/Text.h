#pragma once
// A text label on a canvas: rich text, alignment in its rectangle, wrapping,
// and optional best fit (the largest size between minSize and maxSize that
// fits the rectangle).

#include <string>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ITextLabel.h"

namespace Engine::UI {

class Text : public Graphic, public ITextLabel {
  RW_COMPONENT(Text)
 public:
  std::string text;
  float fontSize = 24.0f;  // canvas units
  bool bold = false;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;
  bool richText = true;
  float lineSpacing = 1.0f;
  bool bestFit = false;
  float minSize = 10.0f;
  float maxSize = 40.0f;

  Text() { raycastTarget = false; }

  static void Reflect(FieldList<Text>& f) {
    Graphic::Reflect(f);
    f.Add("text", &Text::text);
    f.Add("fontSize", &Text::fontSize);
    f.Add("bold", &Text::bold);
    f.Add("alignment", &Text::alignment);
    f.Add("wrap", &Text::wrap);
    f.Add("richText", &Text::richText);
    f.Add("lineSpacing", &Text::lineSpacing);
    f.Add("bestFit", &Text::bestFit);
    f.Add("minSize", &Text::minSize);
    f.Add("maxSize", &Text::maxSize);
  }

  void SetText(std::string_view value) override { text.assign(value); }
  const std::string& GetText() const override { return text; }

  Font& GetFont() const { return font_ ? *font_ : Font::Default(); }
  void SetFont(Font* font) { font_ = font; }

  // Size the text needs in canvas units when wrapped at the rectangle's width.
  Vec2 PreferredSize() const;
  // The layout of the last draw, in raster pixels (empty before the first
  // draw); times LayoutScale() gives screen pixels.
  const TextLayout& LastLayout() const { return cache_.layout; }
  float LayoutScale() const { return cache_.layoutScale; }
  // The canvas-unit font size best fit picked in the last draw.
  float ResolvedFontSize() const { return cache_.resolvedSize; }

  void Populate(UiDrawContext& ctx) override;

 private:
  struct Cache {
    std::string text;
    float pixelSize = -1, lineSpacing = 0;
    Vec2 box{-1};
    TextAnchor alignment{};
    bool wrap = false, rich = false, bold = false, bestFit = false;
    float minSize = 0, maxSize = 0, layoutScale = 1;
    Color color{0};
    const Font* font = nullptr;
    TextLayout layout;
    float resolvedSize = 0;
  };
  TextSettings Settings(float pixelSize) const;
  Font* font_ = nullptr;
  mutable Cache cache_;
};

}  // namespace Engine::UI

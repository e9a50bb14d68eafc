#pragma once
// TrueType text: faces rasterised on demand into atlas pages (UiImage, white
// with coverage in alpha), text measuring and layout (line breaks, wrapping,
// alignment) and the quads of a laid-out text. Code points the main face lacks
// come from the fallback faces (Japanese from a CJK face).
//
// Sizes are in pixels; glyphs are rasterised at the rounded pixel size, so
// text drawn at its final on-screen size stays sharp.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/RichText.h"
#include "engine/ui/UiDrawList.h"

namespace Engine::UI {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

struct TextSettings {
  float fontSize = 16.0f;  // pixels
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;          // break lines wider than the box
  float lineSpacing = 1.0f;  // multiple of the font's line height
  Color color{1.0f};
  bool richText = true;
};

// One placed glyph, relative to the top-left of the layout box.
struct PlacedGlyph {
  char32_t codepoint = 0;
  Vec2 min{0}, max{0};  // pixels, y down
  int page = -1;        // atlas page; -1 for glyphs without pixels (spaces)
  int atlasX = 0, atlasY = 0, atlasW = 0, atlasH = 0;
  Color color{1.0f};
  int face = 0;  // index of the face the glyph came from
  int line = 0;
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;
  std::vector<float> lineWidths;
  Vec2 size{0};  // width of the widest line, height of all lines
  float lineHeight = 0;
  int LineCount() const { return static_cast<int>(lineWidths.size()); }
};

class Font {
 public:
  enum class Style { Regular, Bold };

  Font();
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // The game's font: the regular and bold sans faces with the CJK fallback,
  // loaded on first use. Missing files are logged; text then draws nothing.
  static Font& Default();
  struct FaceFile {
    std::string path;
    Style style = Style::Regular;
  };
  // Replaces the asset paths Default() loads; only effective before its first use.
  static void SetDefaultFaces(std::vector<FaceFile> faces);

  // Adds a face from a content file (an asset path, read through the content
  // seam: fonts ship with the game, never from the system). The first regular face is the main face (its
  // metrics set the line height); later regular faces are fallbacks in order.
  bool AddFace(const std::string& path, Style style = Style::Regular);
  int FaceCount() const;
  const std::string& FacePath(int face) const;
  bool HasGlyph(char32_t cp) const;  // in any face

  float LineHeight(float fontSize) const;
  float Ascent(float fontSize) const;

  TextLayout Layout(const std::vector<TextSpan>& spans, Vec2 box, const TextSettings& settings);
  TextLayout Layout(std::string_view text, Vec2 box, const TextSettings& settings);
  // Size the text needs when wrapped at maxWidth (<= 0: no wrapping).
  Vec2 Measure(std::string_view text, const TextSettings& settings, float maxWidth = 0);

  // Quads of a layout placed at the top-left corner `origin`; colours are
  // multiplied by `tint`, positions by `scale` (a layout rasterised at a
  // nearby size and stretched to the size wanted).
  void Emit(const TextLayout& layout, Vec2 origin, UiDrawList& out, const Vec4& clip = Vec4(0, 0, 1e9f, 1e9f),
            const Vec4& tint = Vec4(1.0f), float scale = 1.0f) const;

  // The size to rasterise at for a wanted pixel size: exact up to 24 px,
  // then steps of about 8 %, so text that scales smoothly (world labels,
  // animations) reuses a few atlas sizes instead of filling pages.
  static float RasterSize(float pixelSize);

  // Atlas pages; pointers stay valid for the font's life.
  const std::vector<std::unique_ptr<UiImage>>& Pages() const { return pages_; }

  static constexpr int kPageSize = 1024;
  static constexpr float kMaxPixelSize = 256.0f;

 private:
  struct Face;
  struct Glyph {
    int face = -1;
    float advance = 0;
    int x0 = 0, y0 = 0, w = 0, h = 0;  // bitmap box from the pen on the baseline
    int page = -1, ax = 0, ay = 0;     // place in the atlas
  };
  const Glyph& GetGlyph(char32_t cp, int pixelSize, bool bold);
  int PickFace(char32_t cp, bool bold) const;
  bool Pack(int w, int h, int& page, int& x, int& y);

  std::vector<std::unique_ptr<Face>> faces_;
  std::unordered_map<uint64_t, Glyph> glyphs_;
  std::vector<std::unique_ptr<UiImage>> pages_;
  // Shelf packer state of the last page.
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
};

}  // namespace Engine::UI

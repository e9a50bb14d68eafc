/*
 * Turns text into textured quads. Faces are loaded whole into memory and tried in the order they
 * were added; a glyph is rasterized the first time a character, pixel size and weight is asked
 * for, packed into a shared atlas page and cached. Layout decodes the text, fetches the glyphs,
 * breaks lines and places them relative to the box; Emit later turns that result into quads. A
 * layout stores page indices and atlas pixels, so it must be emitted by the Font that made it.
 */
#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <ios>
#include <optional>
#include <iterator>

#include "engine/core/ContentSource.h"
#include "engine/core/Log.h"
#include "engine/core/Utf8.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace Engine::UI {

// The info field points into the bytes of data, so data must stay unchanged for as long as the
// face is in use.
struct Font::Face {
  std::string path;
  Style style = Style::Regular;
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, lineGap = 0;

  // Maps the face's ascent-to-descent height to pixelSize: with ascent 1900 and descent -500, 24
  // px gives 24 / 2400 = 0.01 pixels per font unit.
  float Scale(float pixelSize) const { return stbtt_ScaleForPixelHeight(&info, pixelSize); }
  // Index 0 is the font's "missing" glyph, which callers read as "this face lacks the character".
  int GlyphIndex(char32_t cp) const { return stbtt_FindGlyphIndex(&info, static_cast<int>(cp)); }
};

namespace {

constexpr int kInitialPageHeight = 128;
constexpr int kPad = 1;  // empty pixels around each glyph so filtering does not bleed

bool IsSpace(char32_t cp) { return cp == ' ' || cp == '\t' || cp == 0x3000 || cp == 0xA0; }
bool IsControl(char32_t cp) { return cp < 0x20 || cp == 0x7F; }

// Scripts written without spaces: a line may break between any two characters.
bool IsCjk(char32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x2FFFF);
}
// Punctuation that must not start a line (it stays with the character before).
bool NoBreakBefore(char32_t cp) {
  static constexpr char32_t kList[] = {U'、', U'。', U'，', U'．', U'）', U'」', U'』', U'】', U'〕', U'！', U'？',
                                       U'ー', U'…',  U'ぁ', U'ぃ', U'ぅ', U'ぇ', U'ぉ', U'っ', U'ゃ', U'ゅ', U'ょ',
                                       U'ァ', U'ィ', U'ゥ', U'ェ', U'ォ', U'ッ', U'ャ', U'ュ', U'ョ', U'・', U'：',
                                       U'；', U'!',  U'?',  U'.',  U',',  U')',  U':',  U';'};
  return std::find(std::begin(kList), std::end(kList), cp) != std::end(kList);
}

// A face file through the content seam: fonts ship with the game's content.
bool ReadFace(const std::string& assetPath, std::vector<unsigned char>& out) {
  const std::optional<std::string> bytes = Content::Read(assetPath);
  // An empty file counts as unreadable, so the font parser is not handed an empty buffer.
  if (!bytes || bytes->empty()) return false;
  out.assign(bytes->begin(), bytes->end());
  return true;
}

}  // namespace

Font::Font() = default;
Font::~Font() = default;

namespace {
// The order matters: among faces of the same style, PickFace takes the first one that has the
// character.
std::vector<Font::FaceFile>& DefaultFaces() {
  static std::vector<Font::FaceFile> faces = {
      {"fonts/DejaVuSans.ttf", Font::Style::Regular},
      {"fonts/DejaVuSans-Bold.ttf", Font::Style::Bold},
      {"fonts/DroidSansFallbackFull.ttf", Font::Style::Regular},  // Japanese and other CJK text
  };
  return faces;
}
}  // namespace

// Takes effect only before the first call of Default(), which reads the list once.
void Font::SetDefaultFaces(std::vector<FaceFile> faces) { DefaultFaces() = std::move(faces); }

Font& Font::Default() {
  static Font* font = [] {
    auto* f = new Font();  // lives for the process: renderers keep pointers to its pages
    // A face that fails to load is logged and skipped; the others still serve.
    for (const FaceFile& face : DefaultFaces()) f->AddFace(face.path, face.style);
    return f;
  }();
  return *font;
}

// The face joins the list only after every step has succeeded. Cached glyphs keep the face they
// were picked from, so add faces before laying out text.
bool Font::AddFace(const std::string& path, Style style) {
  auto face = std::make_unique<Face>();
  face->path = path;
  face->style = style;
  if (!ReadFace(path, face->data)) {
    Log::Error("Font: cannot read {}", Content::Source()->Where(path));
    return false;
  }
  const int offset = stbtt_GetFontOffsetForIndex(face->data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&face->info, face->data.data(), offset)) {
    Log::Error("Font: {} is not a TrueType font", path);
    return false;
  }
  stbtt_GetFontVMetrics(&face->info, &face->ascent, &face->descent, &face->lineGap);
  faces_.push_back(std::move(face));
  return true;
}

int Font::FaceCount() const { return static_cast<int>(faces_.size()); }
// An index out of range throws, a negative one included, since it becomes a huge size_t.
const std::string& Font::FacePath(int face) const { return faces_.at(static_cast<size_t>(face))->path; }

bool Font::HasGlyph(char32_t cp) const {
  for (auto& f : faces_)
    if (f->GlyphIndex(cp) != 0) return true;
  return false;
}

int Font::PickFace(char32_t cp, bool bold) const {
  int main = -1;
  // Bold text prefers the bold face, then any regular face, then any face.
  for (int pass = 0; pass < 2; ++pass) {
    // With bold set, pass 0 looks at Bold and pass 1 at Regular; without it the two swap.
    const Style want = (pass == 0) == bold ? Style::Bold : Style::Regular;
    for (size_t i = 0; i < faces_.size(); ++i) {
      if (faces_[i]->style != want) continue;
      if (main < 0 && want == Style::Regular) main = static_cast<int>(i);
      if (faces_[i]->GlyphIndex(cp) != 0) return static_cast<int>(i);
    }
  }
  if (main >= 0) return main;  // the main face's "missing" box
  return faces_.empty() ? -1 : 0;
}

// Measured on the first regular face alone, so bold or fallback glyphs in a line do not change the
// spacing. Descent is negative, hence the subtraction.
float Font::LineHeight(float fontSize) const {
  for (auto& f : faces_)
    if (f->style == Style::Regular) {
      const float s = f->Scale(fontSize);
      return std::ceil(static_cast<float>(f->ascent - f->descent + f->lineGap) * s);
    }
  return std::ceil(fontSize);
}

float Font::Ascent(float fontSize) const {
  for (auto& f : faces_)
    if (f->style == Style::Regular) return std::round(static_cast<float>(f->ascent) * f->Scale(fontSize));
  return std::round(fontSize * 0.8f);
}

// Fills shelves from left to right, each as tall as its tallest glyph, and only on the last page.
// Fails only when the padded glyph is larger than a whole page.
bool Font::Pack(int w, int h, int& page, int& x, int& y) {
  w += kPad;
  h += kPad;
  if (w > kPageSize || h > kPageSize) return false;
  if (pages_.empty() || shelfX_ + w > kPageSize) {
    // next shelf
    if (!pages_.empty()) shelfY_ += shelfH_;
    shelfX_ = 0;
    shelfH_ = 0;
  }
  if (pages_.empty() || shelfY_ + h > kPageSize) {
    // Pages are held by pointer, so the images that draw lists refer to stay put when pages_
    // grows.
    auto img = std::make_unique<UiImage>();
    img->id = UiImage::NewId();
    img->width = kPageSize;
    img->height = kInitialPageHeight;
    img->rgba.assign(static_cast<size_t>(img->width) * static_cast<size_t>(img->height) * 4, 0);
    pages_.push_back(std::move(img));
    shelfX_ = shelfY_ = shelfH_ = 0;
  }
  UiImage& img = *pages_.back();
  // Grow the page downwards; existing pixels keep their place (uvs are
  // computed from the current height when drawing).
  while (shelfY_ + h > img.height) {
    // Doubling ends because the check above ensured that shelfY_ + h fits kPageSize. The width
    // never changes, so each pixel keeps its offset in rgba and the new rows start transparent.
    img.height = std::min(kPageSize, img.height * 2);
    img.rgba.resize(static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4, 0);
  }
  page = static_cast<int>(pages_.size()) - 1;
  x = shelfX_ + kPad;
  y = shelfY_ + kPad;
  shelfX_ += w;
  shelfH_ = std::max(shelfH_, h);
  return true;
}

const Font::Glyph& Font::GetGlyph(char32_t cp, int pixelSize, bool bold) {
  // The character takes the low 32 bits, the size the next 16 and the weight bit 48, so pixelSize
  // must stay below 65536. Layout keeps pointers to returned entries while adding more, so glyphs_
  // must not move its elements on insertion.
  const uint64_t key = static_cast<uint64_t>(cp) | (static_cast<uint64_t>(pixelSize) << 32) |
                       (static_cast<uint64_t>(bold ? 1 : 0) << 48);
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second;
  Glyph g;
  if (IsControl(cp)) return glyphs_[key] = g;
  const char32_t drawn = (cp == '\t' || cp == 0xA0) ? U' ' : cp;
  g.face = PickFace(drawn, bold);
  if (g.face < 0) return glyphs_[key] = g;
  const Face& face = *faces_[static_cast<size_t>(g.face)];
  const int index = face.GlyphIndex(drawn);
  const float scale = face.Scale(static_cast<float>(pixelSize));
  int advance = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&face.info, index, &advance, &lsb);
  g.advance = static_cast<float>(advance) * scale;
  if (cp == '\t') g.advance *= 4;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // The box is relative to the pen on the baseline with y downwards: y0 = -14 and y1 = 0 give a
  // glyph 14 high whose top lies 14 above the baseline.
  stbtt_GetGlyphBitmapBox(&face.info, index, scale, scale, &x0, &y0, &x1, &y1);
  g.x0 = x0, g.y0 = y0, g.w = x1 - x0, g.h = y1 - y0;
  if (g.w > 0 && g.h > 0 && !IsSpace(cp) && Pack(g.w, g.h, g.page, g.ax, g.ay)) {
    std::vector<unsigned char> mono(static_cast<size_t>(g.w) * static_cast<size_t>(g.h));
    stbtt_MakeGlyphBitmap(&face.info, mono.data(), g.w, g.h, g.w, scale, scale, index);
    // Looked up after Pack, which may have added this page or resized its pixels.
    UiImage& img = *pages_[static_cast<size_t>(g.page)];
    for (int row = 0; row < g.h; ++row)
      for (int col = 0; col < g.w; ++col) {
        uint8_t* px = &img.rgba[(static_cast<size_t>(g.ay + row) * static_cast<size_t>(img.width) +
                                 static_cast<size_t>(g.ax + col)) *
                                4];
        // White with the coverage in alpha, so the colour comes from the quad and one bitmap
        // serves every text colour.
        px[0] = px[1] = px[2] = 255;
        px[3] = mono[static_cast<size_t>(row) * static_cast<size_t>(g.w) + static_cast<size_t>(col)];
      }
    // Also covers growth of the page, as Pack does not raise the version itself.
    ++img.version;
  } else {
    // Nothing to draw, but Layout still moves the pen by the advance.
    g.page = -1;
  }
  return glyphs_[key] = g;
}

TextLayout Font::Layout(std::string_view text, Vec2 box, const TextSettings& settings) {
  std::vector<TextSpan> spans;
  if (settings.richText) spans = ParseRichText(text, settings.color);
  else spans.push_back(TextSpan{std::string(text), settings.color, false});
  return Layout(spans, box, settings);
}

TextLayout Font::Layout(const std::vector<TextSpan>& spans, Vec2 box, const TextSettings& settings) {
  TextLayout out;
  // A non-finite size becomes 16 before the cast to int, which would be undefined for it; 0.2
  // rounds to 0 and is clamped to 1.
  const float wanted = std::isfinite(settings.fontSize) ? std::round(settings.fontSize) : 16.0f;
  const float size = Math::Clamp(wanted, 1.0f, kMaxPixelSize);
  const int pixelSize = static_cast<int>(size);
  out.lineHeight =
      LineHeight(size) * (std::isfinite(settings.lineSpacing) ? std::max(0.0f, settings.lineSpacing) : 1.0f);
  const float ascent = Ascent(size);

  struct Char {
    char32_t cp;
    Color color;
    const Glyph* glyph;
  };
  std::vector<Char> chars;
  for (const TextSpan& span : spans)
    for (size_t pos = 0; pos < span.text.size();) {
      const char32_t cp = DecodeUtf8(span.text, pos);
      // Dropped so that "\r\n" counts as one line break.
      if (cp == '\r') continue;
      chars.push_back({cp, span.color, &GetGlyph(cp, pixelSize, span.bold)});
    }
  const auto adv = [&](size_t i) { return chars[i].cp == '\n' ? 0.0f : chars[i].glyph->advance; };
  // Needs k > 0, as it reads the character before. Spaces and closing punctuation stay on the line
  // they follow, even next to CJK text.
  const auto canBreakBefore = [&](size_t k) {
    const char32_t prev = chars[k - 1].cp, cur = chars[k].cp;
    if (IsSpace(cur) || NoBreakBefore(cur)) return false;
    return IsSpace(prev) || IsCjk(prev) || IsCjk(cur);
  };

  // Greedy line breaking: break before the character that would overflow, at
  // the last opportunity on the line, or inside a word longer than the box.
  std::vector<std::pair<size_t, size_t>> lines;
  const bool wrap = settings.wrap && box.x > 0 && std::isfinite(box.x);
  size_t start = 0;
  float x = 0;
  for (size_t i = 0; i < chars.size(); ++i) {
    if (chars[i].cp == '\n') {
      lines.emplace_back(start, i);
      start = i + 1;
      x = 0;
      continue;
    }
    const float a = adv(i);
    // The test i > start leaves at least one character on each wrapped line, and spaces may
    // overhang the box. With advances of 10 and a box of 45, "ab cd" overflows at 'd' (50), breaks
    // before 'c', and 'c' is carried over with x = 10.
    if (wrap && i > start && !IsSpace(chars[i].cp) && x + a > box.x + 0.01f) {
      size_t b = 0;
      for (size_t k = i; k > start; --k)
        if (canBreakBefore(k)) {
          b = k;
          break;
        }
      // Zero can mean "none found" because k is always above start, so at least 1.
      if (b == 0) b = i;
      lines.emplace_back(start, b);
      start = b;
      x = 0;
      for (size_t k = start; k < i; ++k) x += adv(k);
    }
    x += a;
  }
  // Even empty text gives one line, and a final newline adds an empty one.
  lines.emplace_back(start, chars.size());

  for (auto& [s, e] : lines) {
    // Trailing spaces do not count, so centred and right-aligned lines align by their visible
    // text.
    size_t visibleEnd = e;
    while (visibleEnd > s && IsSpace(chars[visibleEnd - 1].cp)) --visibleEnd;
    float w = 0;
    for (size_t k = s; k < visibleEnd; ++k) w += adv(k);
    out.lineWidths.push_back(w);
    out.size.x = std::max(out.size.x, w);
  }
  out.size.y = out.lineHeight * static_cast<float>(lines.size());

  // Values run row by row through a 3 by 3 grid: 5 gives 5 % 3 = 2 (right) and 5 / 3 = 1 (middle).
  const int a = static_cast<int>(settings.alignment);
  const float hx = static_cast<float>(a % 3) * 0.5f;  // 0 left, 0.5 centre, 1 right
  const float vy = static_cast<float>(a / 3) * 0.5f;  // 0 upper, 0.5 middle, 1 lower
  const float boxW = box.x > 0 ? box.x : out.size.x;
  const float boxH = box.y > 0 ? box.y : out.size.y;
  const float top = std::round((boxH - out.size.y) * vy);
  for (size_t li = 0; li < lines.size(); ++li) {
    const auto [s, e] = lines[li];
    float pen = std::round((boxW - out.lineWidths[li]) * hx);
    // Rounding the product keeps errors from adding up: a line height of 19.5 puts lines at 0, 20
    // and 39.
    const float baseline = top + std::round(static_cast<float>(li) * out.lineHeight) + ascent;
    for (size_t k = s; k < e; ++k) {
      const Char& c = chars[k];
      const Glyph& g = *c.glyph;
      if (g.page >= 0) {
        PlacedGlyph p;
        p.codepoint = c.cp;
        // Only the drawn position is rounded while the pen keeps its fraction: advances of 7.4
        // place glyphs at 0, 7, 15 and 22.
        p.min = Vec2(std::round(pen) + static_cast<float>(g.x0), baseline + static_cast<float>(g.y0));
        p.max = p.min + Vec2(static_cast<float>(g.w), static_cast<float>(g.h));
        p.page = g.page;
        p.atlasX = g.ax, p.atlasY = g.ay, p.atlasW = g.w, p.atlasH = g.h;
        p.color = c.color;
        p.face = g.face;
        p.line = static_cast<int>(li);
        out.glyphs.push_back(p);
      }
      pen += g.advance;
    }
  }
  return out;
}

// Runs a full layout, so measuring also fills the glyph cache. A maxWidth of 0 or less means no
// wrapping, whatever the settings say.
Vec2 Font::Measure(std::string_view text, const TextSettings& settings, float maxWidth) {
  TextSettings s = settings;
  s.wrap = maxWidth > 0;
  return Layout(text, Vec2(std::max(0.0f, maxWidth), 0), s).size;
}

// Limits how many sizes get rasterized: whole pixels up to 24, then steps of 8%. Both 30 and 31
// round to step 3 and give 30, while 32 rounds to step 4 and gives 33. NaN fails the first test
// and gives 1.
float Font::RasterSize(float pixelSize) {
  if (!(pixelSize > 0)) return 1.0f;
  if (!std::isfinite(pixelSize)) return kMaxPixelSize;
  if (pixelSize <= 24.0f) return std::max(1.0f, std::round(pixelSize));
  constexpr float kStep = 1.08f;
  const float steps = std::round(std::log(pixelSize / 24.0f) / std::log(kStep));
  return std::min(kMaxPixelSize, std::round(24.0f * std::pow(kStep, steps)));
}

void Font::Emit(const TextLayout& layout, Vec2 origin, UiDrawList& out, const Vec4& clip, const Vec4& tint,
                float scale) const {
  // At scale 1 a whole-numbered origin keeps the glyphs on the whole pixels Layout chose.
  if (scale == 1.0f) origin = glm::round(origin);
  for (const PlacedGlyph& g : layout.glyphs) {
    if (g.page < 0 || g.page >= static_cast<int>(pages_.size())) continue;
    const UiImage* img = pages_[static_cast<size_t>(g.page)].get();
    // Read at draw time because the page may have grown since the layout: row 64 is v = 0.5 at
    // height 128 but 0.25 at 256.
    const float iw = 1.0f / static_cast<float>(img->width), ih = 1.0f / static_cast<float>(img->height);
    const Vec2 uv0(static_cast<float>(g.atlasX) * iw, static_cast<float>(g.atlasY) * ih);
    const Vec2 uv1(static_cast<float>(g.atlasX + g.atlasW) * iw, static_cast<float>(g.atlasY + g.atlasH) * ih);
    out.AddQuad(img, clip, origin + g.min * scale, origin + g.max * scale, uv0, uv1, g.color * tint);
  }
}

}  // namespace Engine::UI

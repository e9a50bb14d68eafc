/*
 * Checks text layout, glyph bitmaps, quad emission and UTF-8 decoding. Most tests take the shared
 * Font::Default(), lay out a short string with settings from Size() and examine the resulting
 * TextLayout. Box widths and offsets are mostly derived from measurements of the same font, so the
 * expectations don't hang on the exact metrics of a face. The default font has to bring at least
 * three faces, one of them with "Fallback" in its path for Japanese.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Utf8.h"
#include "engine/ui/Font.h"

namespace Engine::UI {
namespace {

// Everything but the size keeps its default, and the tests rely on that: wrapping is on and text
// is white unless a test says otherwise.
TextSettings Size(float px) {
  TextSettings s;
  s.fontSize = px;
  return s;
}

// Alpha coverage of a placed glyph in its atlas page.
int InkPixels(const Font& font, const PlacedGlyph& g) {
  const UiImage& img = *font.Pages()[static_cast<size_t>(g.page)];
  int ink = 0;
  // Pages hold four bytes per pixel with alpha last. In a page 256 wide, atlas pixel (10, 2) has
  // its alpha at (2 * 256 + 10) * 4 + 3 = 2091. Only pixels more than half covered count as ink,
  // so faint edges don't.
  for (int y = 0; y < g.atlasH; ++y)
    for (int x = 0; x < g.atlasW; ++x)
      ink += img.rgba[(static_cast<size_t>(g.atlasY + y) * static_cast<size_t>(img.width) +
                       static_cast<size_t>(g.atlasX + x)) *
                          4 +
                      3] > 128;
  return ink;
}

TEST(Font, WrapsAtWordsWithinTheWidth) {
  Font& font = Font::Default();
  ASSERT_GE(font.FaceCount(), 3);
  const TextSettings s = Size(20);
  const float oneWord = font.Measure("wheel", s).x;
  // Two words and the space between them fit into two and a half word widths, three words never
  // do, so five words must break as 2 + 2 + 1.
  const float width = oneWord * 2.5f;
  const TextLayout l = font.Layout("wheel wheel wheel wheel wheel", Vec2(width, 0), s);
  EXPECT_EQ(l.LineCount(), 3);  // two words fit per line, the fifth goes alone
  for (float w : l.lineWidths) EXPECT_LE(w, width);
  EXPECT_FLOAT_EQ(l.size.y, l.lineHeight * 3);
  // Every glyph of a later line sits below the ones before it.
  for (size_t i = 1; i < l.glyphs.size(); ++i)
    if (l.glyphs[i].line > l.glyphs[i - 1].line) {
      // Layout y grows downwards, so a later line has the larger min.y.
      EXPECT_GT(l.glyphs[i].min.y, l.glyphs[i - 1].min.y);
    }
  // Unwrapped the same text is one line.
  TextSettings noWrap = s;
  noWrap.wrap = false;
  EXPECT_EQ(font.Layout("wheel wheel wheel wheel wheel", Vec2(width, 0), noWrap).LineCount(), 1);
}

TEST(Font, BreaksWordsLongerThanTheBoxAndHonoursNewlines) {
  Font& font = Font::Default();
  const TextSettings s = Size(16);
  // There is no space to break at, so the word itself has to be split and each piece must still
  // respect the 60 pixels.
  const TextLayout l = font.Layout("abcdefghijklmnopqrstuvwxyz", Vec2(60, 0), s);
  EXPECT_GT(l.LineCount(), 2);
  for (float w : l.lineWidths) EXPECT_LE(w, 60.0f);
  // A box width of zero sets no limit, so these three lines come from the newline and the br tag
  // alone.
  EXPECT_EQ(font.Layout("a\nb<br>c", Vec2(0, 0), s).LineCount(), 3);
  EXPECT_EQ(font.Layout("", Vec2(100, 0), s).LineCount(), 1);
}

TEST(Font, JapaneseComesFromTheFallbackFaceWithInk) {
  Font& font = Font::Default();
  const TextLayout l = font.Layout("ガソリン給油", Vec2(0, 0), Size(24));
  ASSERT_EQ(l.glyphs.size(), 6u);
  for (const PlacedGlyph& g : l.glyphs) {
    EXPECT_NE(font.FacePath(g.face).find("Fallback"), std::string::npos);
    // An empty bitmap would pass the face check above, hence the look at the pixels.
    EXPECT_GT(InkPixels(font, g), 10) << "glyph U+" << std::hex << static_cast<uint32_t>(g.codepoint);
  }
  // Distinct characters are distinct bitmaps, not one repeated "missing" box.
  EXPECT_NE(l.glyphs[0].atlasX + l.glyphs[0].atlasY * 4096, l.glyphs[1].atlasX + l.glyphs[1].atlasY * 4096);
  // Latin stays on the main face; Japanese wraps between characters.
  EXPECT_EQ(font.Layout("A", Vec2(0, 0), Size(24)).glyphs[0].face, 0);
  // The width of one pair plus a pixel holds two characters but not three, so six characters
  // without spaces make three lines.
  const float w = font.Measure("給油", Size(24)).x;
  EXPECT_EQ(font.Layout("給油給油給油", Vec2(w + 1, 0), Size(24)).LineCount(), 3);
}

TEST(Font, AlignmentPlacesLinesInTheBox) {
  Font& font = Font::Default();
  TextSettings s = Size(18);
  const Vec2 box(300, 100);
  s.alignment = TextAnchor::UpperLeft;
  const TextLayout left = font.Layout("Fuel", box, s);
  s.alignment = TextAnchor::MiddleCenter;
  const TextLayout mid = font.Layout("Fuel", box, s);
  s.alignment = TextAnchor::LowerRight;
  const TextLayout right = font.Layout("Fuel", box, s);
  const float w = left.lineWidths[0];
  EXPECT_NEAR(mid.glyphs[0].min.x - left.glyphs[0].min.x, (box.x - w) / 2, 1.0f);
  EXPECT_NEAR(right.glyphs[0].min.x - left.glyphs[0].min.x, box.x - w, 1.0f);
  EXPECT_NEAR(mid.glyphs[0].min.y - left.glyphs[0].min.y, (box.y - left.size.y) / 2, 1.0f);
  EXPECT_NEAR(right.glyphs[0].min.y - left.glyphs[0].min.y, box.y - left.size.y, 1.0f);
}

TEST(Font, EmitsOneTexturedQuadPerVisibleGlyphWithTheirColours) {
  Font& font = Font::Default();
  const TextLayout l = font.Layout("<color=red>ab</color> c", Vec2(0, 0), Size(16));
  UiDrawList list;
  font.Emit(l, Vec2(10, 20), list, Vec4(0, 0, 1e9f, 1e9f), Vec4(1, 1, 1, 0.5f));
  // A quad takes four vertices and six indices, so three visible glyphs make 12 and 18.
  ASSERT_EQ(list.vertices.size(), 12u);  // a, b, c; the space has no quad
  EXPECT_EQ(list.indices.size(), 18u);
  ASSERT_FALSE(list.commands.empty());
  EXPECT_NE(list.commands[0].image, nullptr);
  // The span colour is multiplied by the colour given to Emit: opaque red times half-transparent
  // white keeps the red and halves the alpha. Vertex 8 opens the third quad, the c after the
  // closing tag, which is white again.
  EXPECT_EQ(list.vertices[0].color, Vec4(1, 0, 0, 0.5f));
  EXPECT_EQ(list.vertices[8].color, Vec4(1, 1, 1, 0.5f));
  for (const UiVertex& v : list.vertices) {
    EXPECT_GE(v.uv.x, 0.0f);
    EXPECT_LE(v.uv.y, 1.0f);
    EXPECT_GE(v.position.x, 10.0f);
  }
}

TEST(Font, MissingFileIsAnErrorNotACrash) {
  Font font;
  EXPECT_FALSE(font.AddFace("/nonexistent/face.ttf"));
  // With no face loaded, layout still has to return normally, just without glyphs.
  const TextLayout l = font.Layout("text", Vec2(100, 0), Size(16));
  EXPECT_TRUE(l.glyphs.empty());
}

TEST(Font, NonsenseSizesAreClampedNotUndefined) {
  Font& font = Font::Default();
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // NaN fails every comparison, so a clamp written as plain comparisons can let it through. The
  // same value also goes into the box and the line spacing, and none of them may cause a wrap.
  for (float size : {nan, inf, -inf, -5.0f, 0.0f, 1e9f}) {
    TextSettings s = Size(size);
    s.lineSpacing = size;
    const TextLayout l = font.Layout("Hi there", Vec2(size, size), s);
    EXPECT_EQ(l.LineCount(), 1) << size;
    EXPECT_GE(Font::RasterSize(size), 1.0f);
    EXPECT_LE(Font::RasterSize(size), Font::kMaxPixelSize);
  }
}

// A broken sequence gives one U+FFFD as a whole, not one per byte, as the two-byte overlong and
// three-byte surrogate cases show.
TEST(Utf8, MalformedSequencesBecomeReplacementCharacters) {
  struct Case {
    std::string in;
    std::u32string out;
  } cases[] = {
      {"a\xC3\xA9", U"a\u00E9"},   {"\xE3\x82\xAC", U"\u30AC"}, {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"\xC3", U"\uFFFD"},          // cut short at the end
      {"\xE3\x82x", U"\uFFFDx"},    // broken inside, resumes at x
      {"\xC0\xAF", U"\uFFFD"},      // overlong
      {"\xED\xA0\x80", U"\uFFFD"},  // surrogate
      {"\xFF", U"\uFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace Engine::UI

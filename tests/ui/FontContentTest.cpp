// Fonts ship with the content: faces are read through the content seam by
// asset path, so a phone or a browser (no system font folder) draws labels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "engine/core/ContentSource.h"
#include "engine/ui/Font.h"

namespace Engine::UI {
namespace {

// The folder source, noting what was asked and able to refuse fonts.
class RecordingSource final : public ContentSource {
 public:
  explicit RecordingSource(bool refuseFonts) : folder_(std::getenv("RW_ASSETS")), refuse_(refuseFonts) {}
  std::optional<std::string> Read(std::string_view path) const override {
    asked.insert(std::string(path));
    if (refuse_) return std::nullopt;
    return folder_.Read(path);
  }
  std::string Where(std::string_view path) const override { return "recorded:" + std::string(path); }
  mutable std::set<std::string> asked;

 private:
  FolderContentSource folder_;
  bool refuse_;
};

struct InstalledSource {
  std::shared_ptr<RecordingSource> source;
  explicit InstalledSource(bool refuse) : source(std::make_shared<RecordingSource>(refuse)) {
    Content::Install(source);
  }
  ~InstalledSource() { Content::Install(nullptr); }
};

TEST(FontContent, TheGameFacesComeFromTheContentAndDrawLatinAndJapanese) {
  InstalledSource installed(false);
  Font font;
  ASSERT_TRUE(font.AddFace("fonts/DejaVuSans.ttf"));
  ASSERT_TRUE(font.AddFace("fonts/DejaVuSans-Bold.ttf", Font::Style::Bold));
  ASSERT_TRUE(font.AddFace("fonts/DroidSansFallbackFull.ttf"));
  EXPECT_EQ(installed.source->asked, (std::set<std::string>{"fonts/DejaVuSans.ttf", "fonts/DejaVuSans-Bold.ttf",
                                                            "fonts/DroidSansFallbackFull.ttf"}));
  EXPECT_TRUE(font.HasGlyph(U'A'));
  EXPECT_TRUE(font.HasGlyph(U'車'));
  const TextLayout layout = font.Layout("Go 車", Vec2(400, 100), TextSettings{});
  ASSERT_FALSE(layout.glyphs.empty());
  EXPECT_EQ(layout.glyphs.front().face, 0);
  EXPECT_EQ(layout.glyphs.back().codepoint, U'車');
  EXPECT_EQ(layout.glyphs.back().face, 2);  // the CJK fallback
}

// The system's font folder is no way round the seam: when the content has no
// font, no face loads even where the system has the same file.
TEST(FontContent, NoFaceIsReadPastTheSeam) {
  InstalledSource installed(true);
  Font font;
  EXPECT_FALSE(font.AddFace("fonts/DejaVuSans.ttf"));
  EXPECT_EQ(font.FaceCount(), 0);
  EXPECT_EQ(installed.source->asked.count("fonts/DejaVuSans.ttf"), 1u);
}

// The game's own font: all three faces load from the content folder.
TEST(FontContent, TheDefaultFontIsTheContentsFaces) {
  Font& font = Font::Default();
  ASSERT_EQ(font.FaceCount(), 3);
  for (int i = 0; i < font.FaceCount(); ++i) EXPECT_EQ(font.FacePath(i).rfind("fonts/", 0), 0u) << font.FacePath(i);
}

}  // namespace
}  // namespace Engine::UI

#include <gtest/gtest.h>

#include "engine/ui/RichText.h"

namespace Engine::UI {
namespace {

const Color W(1, 1, 1, 1);
const Color R(1, 0, 0, 1);
const Color G(0, 128.0f / 255.0f, 0, 1);
const Color B(0, 0, 1, 1);

TEST(RichText, ParsesSpansTable) {
  struct Case {
    const char* in;
    std::vector<TextSpan> out;
  } cases[] = {
      {"plain", {{"plain", W}}},
      {"Fuel<br>Low", {{"Fuel\nLow", W}}},
      {"a<BR/>b", {{"a\nb", W}}},
      {"<color=red>Hot</color> tea", {{"Hot", R}, {" tea", W}}},
      {"<color=#0000FF>x</color>", {{"x", B}}},
      {"<color=#FF000080>x</color>", {{"x", Color(1, 0, 0, 128.0f / 255.0f)}}},
      {"<color=\"green\">ok</color>", {{"ok", G}}},
      // nested colours restore the outer one
      {"<color=red>a<color=blue>b</color>c</color>d", {{"a", R}, {"b", B}, {"c", R}, {"d", W}}},
      // unknown tags and bad colour values stay as text
      {"<i>x</i>", {{"<i>x</i>", W}}},
      {"<color=nocolour>x</color>", {{"<color=nocolour>x</color>", W}}},
      {"<color=#12>x", {{"<color=#12>x", W}}},
      // an open tag runs to the end; a stray close tag is text
      {"<color=red>open", {{"open", R}}},
      {"a</color>b", {{"a</color>b", W}}},
      {"1 < 2", {{"1 < 2", W}}},
      {"<b>Bold</b> no", {{"Bold", W, true}, {" no", W}}},
      {"<color=red><br></color>", {{"\n", R}}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseRichText(c.in), c.out) << c.in;
}

TEST(RichText, StripKeepsTheReadableText) {
  EXPECT_EQ(StripRichText("<color=green>Press</color> F<br>to <b>take</b>"), "Press F\nto take");
}

}  // namespace
}  // namespace Engine::UI

#pragma once
// Rich-text markup of labels: "<br>" breaks the line, "<color=...>...</color>"
// tints (#RRGGBB, #RRGGBBAA, #RGB or a colour name), "<b>...</b>" is bold.
// Anything else that looks like a tag stays in the text as written; a tag left
// open runs to the end of the text.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace Engine::UI {

struct TextSpan {
  std::string text;  // UTF-8; "\n" for a line break
  Color color{1.0f};
  bool bold = false;
  bool operator==(const TextSpan&) const = default;
};

// Splits text into spans of one style; neighbouring spans of equal style merge.
std::vector<TextSpan> ParseRichText(std::string_view text, const Color& baseColor = Color(1.0f), bool baseBold = false);
// The text with every recognised tag removed ("<br>" becomes "\n").
std::string StripRichText(std::string_view text);
// "#RRGGBB", "#RRGGBBAA", "#RGB", "#RGBA" or a colour name (case-insensitive).
bool ParseColor(std::string_view value, Color& out);

}  // namespace Engine::UI

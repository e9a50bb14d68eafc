/*
 * Parses label markup into styled spans in one pass from left to right. ParseRichText keeps a
 * stack of colours and a depth of open bold tags, and appends each piece of text with the style
 * current at that point. ParseColor decides whether a colour tag is valid, and a rejected tag
 * stays visible as text. StripRichText runs the same parser and drops the styles, so both agree on
 * what counts as a tag.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace Engine::UI {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast matters: tolower is undefined for negative char values, which UTF-8 bytes can be.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct NamedColor {
  const char* name;
  uint32_t rgb;
};
// Names must be lower case, as ParseColor lowers its input before comparing.
constexpr NamedColor kNamed[] = {
    {"aqua", 0x00FFFF},      {"black", 0x000000},   {"blue", 0x0000FF},    {"brown", 0xA52A2A},  {"cyan", 0x00FFFF},
    {"darkblue", 0x0000A0},  {"fuchsia", 0xFF00FF}, {"green", 0x008000},   {"grey", 0x808080},   {"gray", 0x808080},
    {"lightblue", 0xADD8E6}, {"lime", 0x00FF00},    {"magenta", 0xFF00FF}, {"maroon", 0x800000}, {"navy", 0x000080},
    {"olive", 0x808000},     {"orange", 0xFFA500},  {"purple", 0x800080},  {"red", 0xFF0000},    {"silver", 0xC0C0C0},
    {"teal", 0x008080},      {"white", 0xFFFFFF},   {"yellow", 0xFFFF00},
};

}  // namespace

// Writes out only on success, so a caller's colour survives a failed parse.
bool ParseColor(std::string_view value, Color& out) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  if (!value.empty() && value[0] == '#') {
    // All digits are checked first, so the arithmetic below never meets HexDigit's -1.
    std::string_view hex = value.substr(1);
    for (char c : hex)
      if (HexDigit(c) < 0) return false;
    // Alpha stays 1 when the text gives only three channels.
    float ch[4] = {1, 1, 1, 1};
    if (hex.size() == 6 || hex.size() == 8) {
      for (size_t i = 0; i < hex.size() / 2; ++i)
        ch[i] = static_cast<float>(HexDigit(hex[2 * i]) * 16 + HexDigit(hex[2 * i + 1])) / 255.0f;
    } else if (hex.size() == 3 || hex.size() == 4) {
      // Times 17 repeats the digit: 8 becomes 136, the same as 88 in the long form.
      for (size_t i = 0; i < hex.size(); ++i) ch[i] = static_cast<float>(HexDigit(hex[i]) * 17) / 255.0f;
    } else {
      return false;
    }
    out = Color(ch[0], ch[1], ch[2], ch[3]);
    return true;
  }
  const std::string name = Lower(value);
  for (const NamedColor& n : kNamed)
    if (name == n.name) {
      out = Color(static_cast<float>((n.rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((n.rgb >> 8) & 0xFF) / 255.0f,
                  static_cast<float>(n.rgb & 0xFF) / 255.0f, 1.0f);
      return true;
    }
  return false;
}

std::vector<TextSpan> ParseRichText(std::string_view text, const Color& baseColor, bool baseBold) {
  std::vector<TextSpan> spans;
  // The base colour sits at the bottom and is never popped, so colors.back() is valid throughout.
  std::vector<Color> colors{baseColor};
  int boldDepth = 0;
  auto append = [&](std::string_view piece) {
    if (piece.empty()) return;
    const Color& c = colors.back();
    const bool bold = baseBold || boldDepth > 0;
    if (!spans.empty() && spans.back().color == c && spans.back().bold == bold) {
      spans.back().text.append(piece);
    } else {
      spans.push_back(TextSpan{std::string(piece), c, bold});
    }
  };

  size_t i = 0;
  while (i < text.size()) {
    const size_t open = text.find('<', i);
    if (open == std::string_view::npos) {
      append(text.substr(i));
      break;
    }
    append(text.substr(i, open - i));
    const size_t close = text.find('>', open + 1);
    if (close == std::string_view::npos) {  // a lone '<' is text
      append(text.substr(open));
      break;
    }
    const std::string_view body = text.substr(open + 1, close - open - 1);
    const std::string tag = Lower(body);
    bool known = true;
    if (tag == "br" || tag == "br/" || tag == "br /") {
      append("\n");
    } else if (tag == "b") {
      // A depth rather than a flag, so closing an inner bold tag leaves the outer one in force.
      ++boldDepth;
    } else if (tag == "/b" && boldDepth > 0) {
      --boldDepth;
    } else if (tag == "/color" && colors.size() > 1) {
      // A closing tag with nothing open fails its condition and ends up as plain text.
      colors.pop_back();
    } else if (tag.rfind("color=", 0) == 0) {
      Color c;
      // Reads from body, not tag; 6 is the length of "color=".
      if (ParseColor(body.substr(6), c)) colors.push_back(c);
      else known = false;
    } else {
      known = false;
    }
    if (known) {
      i = close + 1;
    } else {
      // Not a tag we know: keep the '<' as text and look for tags after it.
      append(text.substr(open, 1));
      // Moves on by one character only, as the skipped part may hold a real tag. In "1 < 2
      // <b>x</b>" the first body is " 2 <b"; the next search still finds the bold tag.
      i = open + 1;
    }
  }
  return spans;
}

std::string StripRichText(std::string_view text) {
  std::string out;
  for (const TextSpan& s : ParseRichText(text)) out += s.text;
  return out;
}

}  // namespace Engine::UI

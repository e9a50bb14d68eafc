#pragma once
// UTF-8 decoding and encoding for text layout and text files. Malformed input
// never stops a label from drawing or a file from loading: each bad sequence
// reads as U+FFFD, and code points that cannot be encoded are written as it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

constexpr char32_t kReplacementChar = 0xFFFD;

// Decodes one code point at `pos` and advances `pos` past it (at least one byte).
char32_t DecodeUtf8(std::string_view text, size_t& pos);
std::u32string DecodeUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace Engine

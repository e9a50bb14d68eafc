#pragma once
// UTF-8 decoding for text layout. Malformed input never stops a label from
// drawing: each bad sequence reads as U+FFFD.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::UI {

constexpr char32_t kReplacementChar = 0xFFFD;

// Decodes one code point at `pos` and advances `pos` past it (at least one byte).
char32_t DecodeUtf8(std::string_view text, size_t& pos);
std::u32string DecodeUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace Engine::UI

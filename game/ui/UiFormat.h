#pragma once
// Number texts of the game's screens and the pointer-cursor states they switch
// between. Numbers use the game's culture: a full stop for the fraction and a
// comma between groups of thousands.

#include <string>

namespace Rustwind::UiFormat {

// Fixed decimals with group separators: N(1234.56, 1) is "1,234.6".
std::string N(double value, int decimals);
// Fixed decimals without groups: F(12.345, 2) is "12.35".
std::string F(double value, int decimals);
// The shortest text that reads back as the same float: 12.5 is "12.5", 100 is "100".
std::string General(float value);

}  // namespace Rustwind::UiFormat

namespace Rustwind {

// The pointer cursor free and shown (menus), or locked to the window and hidden (playing).
void SetCursorFree(bool free);

}  // namespace Rustwind

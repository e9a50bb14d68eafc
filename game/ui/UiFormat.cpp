/*
 * Builds number texts on fmt, N adding commas to what F returns, and sets the cursor's lock and
 * visibility together.
 */
#include "game/ui/UiFormat.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/input/Input.h"

namespace Rustwind::UiFormat {

std::string F(double value, int decimals) {
  std::string text = fmt::format("{:.{}f}", value, decimals);
  // F(-0.04, 1) formats as "-0.0", which has no digit but zeros, and becomes "0.0".
  if (text.find_first_not_of("-0.") == std::string::npos && text[0] == '-') text.erase(0, 1);  // no "-0.0"
  return text;
}

std::string N(double value, int decimals) {
  if (!std::isfinite(value)) return F(value, decimals);
  std::string text = F(value, decimals);
  const bool negative = text[0] == '-';
  const size_t digitsBegin = negative ? 1 : 0;
  size_t digitsEnd = text.find('.');
  if (digitsEnd == std::string::npos) digitsEnd = text.size();
  // Working from the right keeps the remaining positions valid: "1234567" gets commas at 4, then
  // 1, giving "1,234,567".
  for (size_t at = digitsEnd; at > digitsBegin + 3; at -= 3) text.insert(at - 3, 1, ',');
  return text;
}

std::string General(float value) { return fmt::format("{}", value); }

}  // namespace Rustwind::UiFormat

namespace Rustwind {

void SetCursorFree(bool free) {
  Engine::Input::SetCursorLock(free ? Engine::CursorLockMode::None : Engine::CursorLockMode::Locked);
  Engine::Input::SetCursorVisible(free);
}

}  // namespace Rustwind

#pragma once
// Decimal text to float or double, correctly rounded, without the C library's
// locale or the standard library's floating-point from_chars (which some
// C++ libraries we build against do not have).
//
// Reads what std::from_chars reads with chars_format::general, and reports the
// same way: an optional '-', digits with an optional '.', an optional exponent
// (e or E, optional sign, digits), or inf, infinity, nan, nan(...) in any case.
// No leading '+' or whitespace. The parse stops at the first character that
// cannot continue the number (ptr points there).
//   - nothing readable: ec = invalid_argument, ptr = first, out untouched;
//   - beyond the largest finite value, or a non-zero value that rounds to zero:
//     ec = result_out_of_range, ptr past the number, out untouched;
//   - otherwise the nearest value (ties to even), ec = {}.

#include <string_view>
#include <system_error>

namespace Engine {

struct ParseNumberResult {
  const char* ptr;
  std::errc ec;
};

ParseNumberResult ParseNumber(const char* first, const char* last, float& out);
ParseNumberResult ParseNumber(const char* first, const char* last, double& out);

// The whole of `text` as one finite number (a leading '+' allowed); false, and
// out untouched, for anything else: empty, trailing text, out of range, inf, nan.
bool ParseWholeFinite(std::string_view text, float& out);

}  // namespace Engine

#pragma once
// The languages the texts exist in; the word table has one column per value.

#include <cstdint>

namespace Rustwind {

enum class Language : int32_t { Russian = 0, English = 1, Spanish = 2, Japan = 3 };

}  // namespace Rustwind

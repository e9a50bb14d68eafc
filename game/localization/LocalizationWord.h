#pragma once
// One row of the word table: a key and its text in each language. Any text may
// hold the marker "{n}" for a line break.

#include <string>

namespace Rustwind {

struct LocalizationWord {
  std::string Key;
  std::string RusValue;  ///< Language::Russian
  std::string EngValue;  ///< Language::English
  std::string JaValue;   ///< Language::Japan
  std::string IsValue;   ///< Language::Spanish
};

}  // namespace Rustwind

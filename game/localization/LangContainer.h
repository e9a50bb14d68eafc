#pragma once
// The word table: rows as authored, and a dictionary by normalised key.
//
// File form (JSON, comments allowed), assets/localization/words.json:
//   { "words": [ { "key": "fuel", "ru": "...", "en": "...", "es": "...", "ja": "..." }, ... ] }
// One object per row; a missing language cell reads as empty text.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "game/localization/LocalizationWord.h"

namespace Rustwind {

class LangContainer {
 public:
  // Upper case by the Unicode character data alone (utf8proc), the same in
  // every language setting: each code point takes its simple, one-to-one
  // upper-case mapping, never the full mapping that lengthens text. So
  // "straße" gives "STRAẞE" (utf8proc's capital sharp s), not "STRASSE"; "ı"
  // and "i" both give "I" and "İ" stays, with no Turkish rules. Bytes that are
  // not UTF-8 stay as they are.
  static std::string UpperCase(std::string_view text);
  // Spaces (code 32 only) removed, then upper-cased as above.
  static std::string NormalizeKey(std::string_view key);

  // Rows from a word table text; false with the reason when it does not parse.
  bool ReadJson(std::string_view text, std::string* error = nullptr);
  bool ReadDocument(const nlohmann::json& doc, std::string* error = nullptr);
  // The shared table of a content file, read through the runtime's asset
  // database once per process; an unreadable table logs one error and yields
  // an empty one (tried again by the next caller).
  static std::shared_ptr<LangContainer> LoadAsset(const std::string& assetPath);

  // Builds the dictionary; the first row of a key wins, later ones are logged.
  void CacheWords();
  const std::unordered_map<std::string, LocalizationWord>& Dictionary() const { return _localizationDictionary; }

  std::vector<LocalizationWord> _localizationWords;

 private:
  std::unordered_map<std::string, LocalizationWord> _localizationDictionary;
};

}  // namespace Rustwind

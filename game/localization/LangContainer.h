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
  // Spaces (code 32 only) removed, then ASCII letters upper-cased.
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

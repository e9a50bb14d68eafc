/*
 * Reads a word table and indexes it for lookup. Text or a parsed document becomes rows in
 * ReadDocument, and CacheWords then builds the dictionary from those rows, so it must run after a
 * read before Dictionary() shows them. Once a file has read cleanly, LoadAsset hands out the same
 * table object for its path, so a change made through one pointer is seen through the others.
 */
#include "game/localization/LangContainer.h"

#include <utf8proc.h>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/content/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace Rustwind {

namespace {
std::string Cell(const nlohmann::json& row, const char* name) {
  auto it = row.find(name);
  // The string test matters because get<std::string>() throws on other JSON types; a number or
  // null cell reads as empty.
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

std::string LangContainer::UpperCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = bytes[i];
    if (c < 0x80) {  // most keys are ASCII
      out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c));
      ++i;
      continue;
    }
    utf8proc_int32_t cp = 0;
    const utf8proc_ssize_t n = utf8proc_iterate(bytes + i, static_cast<utf8proc_ssize_t>(text.size() - i), &cp);
    if (n <= 0) {  // not UTF-8: the byte stays as it is
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    // A UTF-8 code point takes at most four bytes. Input and output lengths can differ, as "ı"
    // shrinks from two bytes to the single one of "I", so i moves by n while m bytes are appended.
    utf8proc_uint8_t encoded[4];
    const utf8proc_ssize_t m = utf8proc_encode_char(utf8proc_toupper(cp), encoded);
    out.append(reinterpret_cast<const char*>(encoded), static_cast<size_t>(m));
    i += static_cast<size_t>(n);
  }
  return out;
}

std::string LangContainer::NormalizeKey(std::string_view key) {
  std::string spaceless;
  spaceless.reserve(key.size());
  for (char c : key)
    if (c != ' ') spaceless.push_back(c);
  return UpperCase(spaceless);
}

bool LangContainer::ReadJson(std::string_view text, std::string* error) {
  // With exceptions turned off, bad text yields a discarded value, which ReadDocument turns down.
  const auto doc = nlohmann::json::parse(text, nullptr, false, /*ignore_comments=*/true);
  return ReadDocument(doc, error);
}

bool LangContainer::ReadDocument(const nlohmann::json& doc, std::string* error) {
  // The order counts: doc["words"] on a const document needs the key to exist. All checks precede
  // clear(), so a failed read keeps the old rows.
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("words") || !doc["words"].is_array()) {
    if (error) *error = "expected an object with a \"words\" array";
    return false;
  }
  _localizationWords.clear();
  for (const auto& row : doc["words"]) {
    if (!row.is_object()) continue;
    LocalizationWord w;
    w.Key = Cell(row, "key");
    w.RusValue = Cell(row, "ru");
    w.EngValue = Cell(row, "en");
    w.JaValue = Cell(row, "ja");
    w.IsValue = Cell(row, "es");
    _localizationWords.push_back(std::move(w));
  }
  return true;
}

std::shared_ptr<LangContainer> LangContainer::LoadAsset(const std::string& assetPath) {
  static std::map<std::string, std::shared_ptr<LangContainer>> loaded;  // only tables that read cleanly
  if (auto it = loaded.find(assetPath); it != loaded.end()) return it->second;
  auto table = std::make_shared<LangContainer>();
  if (!Engine::Runtime::Exists()) {
    Engine::Log::Error("[LangContainer] no runtime to read the word table {} from", assetPath);
    return table;
  }
  const nlohmann::json* doc = Engine::AssetDatabase::Get().LoadJson(assetPath);  // reports a missing or bad file
  if (!doc) return table;
  std::string error;
  if (!table->ReadDocument(*doc, &error)) {
    Engine::Log::Error("[LangContainer] assets/{}: {}", assetPath, error);
    return table;
  }
  loaded[assetPath] = table;
  return table;
}

void LangContainer::CacheWords() {
  _localizationDictionary = {};
  for (const LocalizationWord& w : _localizationWords) {
    std::string key = NormalizeKey(w.Key);
    // "gas can" and "GasCan" both normalise to "GASCAN", so they count as one key.
    if (_localizationDictionary.count(key)) {
      Engine::Log::Info("Lang already contains key " + key);
      continue;
    }
    _localizationDictionary.emplace(std::move(key), w);
  }
}

}  // namespace Rustwind

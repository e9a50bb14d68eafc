#include "game/localization/LangContainer.h"

#include <map>
#include <nlohmann/json.hpp>

#include "engine/content/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace Rustwind {

namespace {
std::string Cell(const nlohmann::json& row, const char* name) {
  auto it = row.find(name);
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

std::string LangContainer::NormalizeKey(std::string_view key) {
  std::string out;
  out.reserve(key.size());
  for (char c : key) {
    if (c == ' ') continue;
    out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return out;
}

bool LangContainer::ReadJson(std::string_view text, std::string* error) {
  const auto doc = nlohmann::json::parse(text, nullptr, false, /*ignore_comments=*/true);
  return ReadDocument(doc, error);
}

bool LangContainer::ReadDocument(const nlohmann::json& doc, std::string* error) {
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
    if (_localizationDictionary.count(key)) {
      Engine::Log::Info("Lang already contains key " + key);
      continue;
    }
    _localizationDictionary.emplace(std::move(key), w);
  }
}

}  // namespace Rustwind

/*
 * Turns keys into text in the current language. The language comes from the platform layer or from
 * a caller through UpdateLanguage, which raises OnLanguageChange so that listeners can translate
 * again. The dictionary is built on demand: _initialized says whether _words has been indexed, and
 * both Awake and Translate call Initialize when it has not.
 */
#include "game/localization/LocalizationManager.h"

#include <stdexcept>

#include "game/platform/PlatformIntegration.h"

namespace Rustwind {

void LocalizationManager::Awake() {
  // A duplicate leaves before it subscribes, so its own OnDestroy finds _subscribed empty and has
  // nothing to detach.
  if (LocalizationManager* other = Instance(); other && other != this) {
    Engine::Destroy(GetGameObject());
    return;
  }
  Engine::DontDestroyOnLoad(GetGameObject());
  if (!_initialized) Initialize();
  if (IPlatformLayer* layer = PlatformIntegration::Current()) {
    layer->OnLanguageChange.Add(this, &LocalizationManager::UpdateLanguage);
    layer->OnInitializeEvent.Add(this, &LocalizationManager::UpdateLanguage);
    layer->OnLoadData.Add(this, &LocalizationManager::OnLoadData);
    _subscribed = PlatformLayerRef(layer);
  }
}

void LocalizationManager::Start() { UpdateLanguage(); }

void LocalizationManager::OnDestroy() {
  if (IPlatformLayer* layer = _subscribed.Get()) {
    layer->OnLanguageChange.Remove(this, &LocalizationManager::UpdateLanguage);
    layer->OnInitializeEvent.Remove(this, &LocalizationManager::UpdateLanguage);
    layer->OnLoadData.Remove(this, &LocalizationManager::OnLoadData);
  }
  _subscribed.Reset();
}

void LocalizationManager::Initialize() {
  _initialized = true;
  // LoadAsset returns a table even when reading fails, so _words is not null after this line.
  if (!_words) _words = LangContainer::LoadAsset(_container);  // also after SetContainer(nullptr)
  _words->CacheWords();
}

void LocalizationManager::SetContainer(std::shared_ptr<LangContainer> container) {
  _words = std::move(container);
  // Makes the next Translate index the new table.
  _initialized = false;
}

void LocalizationManager::UpdateLanguage() {
  // Without a platform layer the language stays as it is.
  if (IPlatformLayer* layer = PlatformIntegration::Current()) _languageType = layer->GetLanguage();
  OnLanguageChange.Invoke();
}

void LocalizationManager::UpdateLanguage(Language source) {
  _languageType = source;
  OnLanguageChange.Invoke();
}

const std::string& LocalizationManager::ValueFor(const LocalizationWord& word) const {
  switch (_languageType) {
    case Language::Russian: return word.RusValue;
    case Language::English: return word.EngValue;
    // IsValue is filled from the "es" cell of the table.
    case Language::Spanish: return word.IsValue;
    case Language::Japan: return word.JaValue;
  }
  // Reached only by a language value not listed above.
  throw std::out_of_range("_languageType");
}

std::string LocalizationManager::Translate(std::string_view key) {
  if (!_initialized) Initialize();
  const std::string normalized = LangContainer::NormalizeKey(key);
  const auto& dictionary = _words->Dictionary();
  const auto it = dictionary.find(normalized);
  if (it == dictionary.end()) {
    if (_debugLog) Engine::Log::Info("Cannot find key:" + normalized);
    return {};
  }
  const std::string& value = ValueFor(it->second);
  std::string text;
  text.reserve(value.size());
  for (size_t i = 0; i < value.size();) {
    // Each "{n}" becomes a line break, so "a{n}b" yields a, newline, b. Near the end compare()
    // looks at the shorter tail, which cannot match, so it does not read past the value.
    if (value.compare(i, 3, "{n}") == 0) {
      text.push_back('\n');
      i += 3;
    } else {
      text.push_back(value[i++]);
    }
  }
  return text;
}

}  // namespace Rustwind

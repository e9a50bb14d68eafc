#pragma once
// Owns the word table and the current language, translates keys, and tells
// subscribers when the language changes. Keys are compared without spaces and
// in upper case; a missing key yields empty text.

#include <memory>
#include <string>
#include <string_view>

#include "game/core/SceneSingleton.h"
#include "game/localization/LangContainer.h"
#include "game/platform/IPlatformLayer.h"
#include "game/platform/Language.h"

namespace Rustwind {

class LocalizationManager : public SceneSingleton<LocalizationManager> {
  RW_COMPONENT(LocalizationManager)
 public:
  // The text of key in the current language, "{n}" turned into line feeds; "" when missing.
  std::string Translate(std::string_view key);

  // Takes the language from the platform layer.
  void UpdateLanguage();
  void UpdateLanguage(Language source);

  // Raised after every language update.
  Engine::Event<> OnLanguageChange;

  Language CurrentLanguage() const { return _languageType; }
  // Replaces the word table (content set in code, tests).
  void SetContainer(std::shared_ptr<LangContainer> container);

  static void Reflect(Engine::FieldList<LocalizationManager>& f) {
    f.Add("_container", &LocalizationManager::_container);
    f.Add("_debugLog", &LocalizationManager::_debugLog);
  }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void Initialize();
  void OnLoadData(const YG::SavesYG&) { UpdateLanguage(); }
  const std::string& ValueFor(const LocalizationWord& word) const;

  std::string _container = "localization/words.json";  ///< asset path of the word table
  bool _debugLog = false;                              ///< log keys that are not found

  std::shared_ptr<LangContainer> _words;
  Language _languageType = Language::Russian;
  bool _initialized = false;
  PlatformLayerRef _subscribed;
};

}  // namespace Rustwind

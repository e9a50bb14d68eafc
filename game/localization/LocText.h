#pragma once
// Keeps the text label on its object translated: shows the translation of its
// key when it starts, whenever it is enabled, and after every language change.

#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/ITextLabel.h"
#include "game/platform/IPlatformLayer.h"

namespace Rustwind {

class LocalizationManager;

class LocText : public Engine::Component {
  RW_COMPONENT(LocText)
 public:
  void UpdateUI();

  const std::string& Key() const { return _key; }

  static void Reflect(Engine::FieldList<LocText>& f) { f.Add("_key", &LocText::_key); }

  std::string _key;   ///< upper-cased at creation
  bool isUI = false;  ///< the label is a screen label (not a world label)

 protected:
  void Awake() override;
  void Start() override { UpdateUI(); }
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void OnLoadData(const YG::SavesYG&) { UpdateUI(); }

  Engine::Ref<Engine::UI::ITextLabel> _text;
  Engine::Ref<LocalizationManager> _manager;
  PlatformLayerRef _subscribed;
  bool _ready = false;
};

}  // namespace Rustwind

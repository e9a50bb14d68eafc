/*
 * Polls the platform layer every frame and rewrites the label when the failing state flips.
 */
#include "game/ui/SaveNoticeUI.h"

#include "game/localization/LocalizationManager.h"
#include "game/platform/PlatformIntegration.h"

namespace Rustwind {

void SaveNoticeUI::Update() {
  IPlatformLayer* layer = PlatformIntegration::Current();
  const bool failing = layer && layer->SaveFailing();
  Engine::UI::Text* text = _text.Get();
  // While the label is missing `_showing` stays unchanged, so a label set later still gets the
  // text.
  if (!text || failing == _showing) return;  // the text changes only when the state does
  _showing = failing;
  LocalizationManager* words = LocalizationManager::Instance();
  text->SetText(failing && words ? words->Translate("notSaving") : std::string());
}

}  // namespace Rustwind

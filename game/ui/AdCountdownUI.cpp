#include "game/ui/AdCountdownUI.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/platform/ads/AdMediation.h"
#include "game/localization/LocalizationManager.h"

namespace Rustwind {

void AdCountdownUI::Awake() {
  if (auto* b = _closeButton.Get()) b->onClick.Add(this, &AdCountdownUI::CloseAd);
  if (auto* panel = _panel.Get()) panel->SetActive(false);
}

void AdCountdownUI::CloseAd() {
  if (Engine::Ads::RewardedAd* ad = Engine::Ads::MediationSdk::Get().ShowingAd()) ad->Close();
}

void AdCountdownUI::Update() {
  Engine::Ads::RewardedAd* ad = Engine::Ads::MediationSdk::Get().ShowingAd();
  Engine::GameObject* panel = _panel.Get();
  if (panel && panel->ActiveSelf() != (ad != nullptr)) panel->SetActive(ad != nullptr);
  if (!ad) {
    _shownSeconds = -1;
    return;
  }
  const int seconds = static_cast<int>(std::ceil(ad->SecondsLeft()));
  if (seconds == _shownSeconds) return;
  _shownSeconds = seconds;
  LocalizationManager* words = LocalizationManager::Instance();
  if (auto* label = _secondsText.Get())
    label->SetText(fmt::format("{}<br>{} {}", words ? words->Translate("adShowing") : std::string(),
                               words ? words->Translate("adSecondsLeft") : std::string(), seconds));
}

}  // namespace Rustwind

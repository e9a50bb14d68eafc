#include "game/ui/GameOverUI.h"

#include <stdexcept>

#include <fmt/format.h>

#include "engine/core/Runtime.h"
#include "game/localization/LocalizationManager.h"
#include "game/platform/AnalyticsIntegration.h"
#include "game/platform/PlatformIntegration.h"
#include "game/player/FPSController.h"
#include "game/ui/DistanceCounter.h"
#include "game/session/SaveManager.h"
#include "game/ui/UiFormat.h"

namespace Rustwind {

namespace {
std::string Translated(std::string_view key) {
  LocalizationManager* words = LocalizationManager::Instance();
  return words ? words->Translate(key) : std::string();
}
void Send(const char* event) {
  if (AnalyticsIntegration* analytics = AnalyticsIntegration::Instance()) analytics->SendEvent(event);
}
}  // namespace

const char* GameOverUI::CauseKey(GameOverType type) {
  switch (type) {
    case GameOverType::Food: return "go_food";
    case GameOverType::Killed: return "go_killed";
  }
  throw std::out_of_range("type");
}

void GameOverUI::Awake() {
  if (_buttonsAttached) return;
  _buttonsAttached = true;
  if (auto* b = _menuButton.Get()) b->onClick.Add(this, &GameOverUI::MenuBtn);
  if (auto* b = _restartButton.Get()) b->onClick.Add(this, &GameOverUI::RestartBtn);
  if (auto* b = _reviveButton.Get()) b->onClick.Add(this, &GameOverUI::ReviveButton);
  if (LocalizationManager* words = LocalizationManager::Instance()) {
    words->OnLanguageChange.Add(this, &GameOverUI::OnLanguageChange);
    _words = words;
  }
}

void GameOverUI::OnDestroy() {
  // The platform layer outlives the scene.
  if (IPlatformLayer* layer = _rewardLayer.Get())
    for (; _rewardSubscriptions > 0; --_rewardSubscriptions) layer->OnAdReward.Remove(this, &GameOverUI::OnAdReward);
  _rewardSubscriptions = 0;
  _rewardLayer.Reset();
  if (LocalizationManager* words = _words.Get()) words->OnLanguageChange.Remove(this, &GameOverUI::OnLanguageChange);
  _words.Reset();
}

bool GameOverUI::IsShown() const {
  const Engine::GameObject* panel = _gameOverPanel.Get();
  return panel && panel->ActiveSelf();
}

void GameOverUI::Show(GameOverType type) {
  CauseKey(type);  // an unknown cause fails before anything changes
  _typeSaved = type;
  if (auto* panel = _gameOverPanel.Get()) panel->SetActive(true);
  RefreshTexts();
  IPlatformLayer* layer = PlatformIntegration::Current();
  if (layer) layer->Pause(true);
  SetCursorFree(true);
  if (auto* b = _reviveButton.Get()) b->SetInteractable(layer && layer->RewardedAvailable());
}

void GameOverUI::RefreshTexts() {
  if (auto* label = _deathInfo.Get()) label->SetText(Translated("gameOver") + " " + Translated(CauseKey(_typeSaved)));
  const DistanceCounter* counter = DistanceCounter::Instance();
  const float distance = counter ? counter->Distance() : 0.0f;
  if (auto* label = _distance.Get())
    label->SetText(fmt::format("{0}: {1} {2}", Translated("distance"), UiFormat::General(distance), Translated("m")));
}

void GameOverUI::Hide() {
  if (auto* panel = _gameOverPanel.Get()) panel->SetActive(false);
  if (IPlatformLayer* layer = PlatformIntegration::Current()) layer->Pause(false);
  else Engine::Time::SetTimeScale(1);
  SetCursorFree(false);
}

void GameOverUI::ReviveNow() {
  Hide();
  if (FPSController* player = FPSController::Instance()) player->Revive();
}

void GameOverUI::ReviveButton() {
  Send("pressed_revive_button");
  IPlatformLayer* layer = PlatformIntegration::Current();
  if (layer && layer->RewardedAvailable()) {
    layer->OnAdReward.Add(this, &GameOverUI::OnAdReward);
    if (_rewardLayer.Get() != layer) _rewardSubscriptions = 0;
    _rewardLayer = PlatformLayerRef(layer);
    ++_rewardSubscriptions;
    layer->RewardShow(kRewardId);
    Send("reward_ad_revive_shown");
    return;
  }
  ReviveNow();  // no advertisement at this moment: the revive is granted without one
}

void GameOverUI::OnAdReward(const std::string& reward) {
  if (reward == kRewardId) ReviveNow();
  else Show(_typeSaved);
  if (IPlatformLayer* layer = _rewardLayer.Get()) {
    layer->OnAdReward.Remove(this, &GameOverUI::OnAdReward);
    if (_rewardSubscriptions > 0) --_rewardSubscriptions;
  }
}

void GameOverUI::MenuBtn() {
  Hide();
  Engine::Runtime::Get().Scenes().LoadScene(0);
}

void GameOverUI::RestartBtn() {
  Hide();
  if (SaveManager* saves = SaveManager::Instance()) saves->LoadNewGame();
}

}  // namespace Rustwind

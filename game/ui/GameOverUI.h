#pragma once
// The game-over screen: stops the game, tells why the player died and how far
// he came, and offers a revive for a rewarded advertisement, a new game or the
// main menu.

#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/core/SceneSingleton.h"
#include "game/platform/IPlatformLayer.h"
#include "game/player/GameOverType.h"

namespace Rustwind {

class LocalizationManager;

class GameOverUI : public SceneSingleton<GameOverUI> {
  RW_COMPONENT(GameOverUI)
 public:
  static constexpr const char* kRewardId = "REVIVE";

  // Shows the screen for a death cause; throws std::out_of_range ("type") for a cause it has no text for.
  void Show(GameOverType type);
  void Hide();
  bool IsShown() const;

  void ReviveButton();
  void MenuBtn();
  void RestartBtn();
  void OnAdReward(const std::string& reward);

  // The localisation key of a death cause; throws std::out_of_range ("type") outside the table.
  static const char* CauseKey(GameOverType type);

  GameOverType TypeSaved() const { return _typeSaved; }

  static void Reflect(Engine::FieldList<GameOverUI>& f) {
    f.Add("_gameOverPanel", &GameOverUI::_gameOverPanel);
    f.Add("_distance", &GameOverUI::_distance);
    f.Add("_menuButton", &GameOverUI::_menuButton);
    f.Add("_restartButton", &GameOverUI::_restartButton);
    f.Add("_deathInfo", &GameOverUI::_deathInfo);
    f.Add("_reviveButton", &GameOverUI::_reviveButton);
  }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void ReviveNow();
  // The death and distance lines for the cause shown.
  void RefreshTexts();
  void OnLanguageChange() {
    if (IsShown()) RefreshTexts();
  }

  Engine::Ref<Engine::GameObject> _gameOverPanel;  ///< the whole screen; inactive while playing
  Engine::Ref<Engine::UI::Text> _distance;
  Engine::Ref<Engine::UI::Button> _menuButton;
  Engine::Ref<Engine::UI::Button> _restartButton;
  Engine::Ref<Engine::UI::Text> _deathInfo;
  Engine::Ref<Engine::UI::Button> _reviveButton;
  GameOverType _typeSaved = GameOverType::Food;

  PlatformLayerRef _rewardLayer;  ///< the layer our reward handlers are on
  int _rewardSubscriptions = 0;
  bool _buttonsAttached = false;
  Engine::Ref<LocalizationManager> _words;  ///< kept across scenes: unsubscribed when destroyed
};

}  // namespace Rustwind

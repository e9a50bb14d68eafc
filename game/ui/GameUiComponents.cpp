/*
 * A single start-up call registers the screen components, assigns three static hooks and adds
 * three console commands. Player and input code reach the screens through the hooks, while the
 * commands act on the player or the word table. None of them keeps an object: each looks its
 * target up through Instance() when it runs, and with no target it does nothing, returns null or
 * logs a warning. The component types and hooks are set in any case, but the commands need a
 * running runtime.
 */
#include "game/ui/GameUiComponents.h"

#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/devtools/DevConsole.h"
#include "game/input/InputManager.h"
#include "game/localization/LocalizationManager.h"
#include "game/player/FPSController.h"
#include "game/player/PlayerStateController.h"
#include "game/ui/AdCountdownUI.h"
#include "game/ui/CarStatUI.h"
#include "game/ui/HudNotices.h"
#include "game/ui/CharacterStateUI.h"
#include "game/ui/DistanceCounter.h"
#include "game/ui/FaceToCamera.h"
#include "game/ui/GameOverUI.h"
#include "game/ui/LinkOpener.h"
#include "game/ui/MenuUI.h"
#include "game/ui/PauseUI.h"
#include "game/ui/RewardItem.h"
#include "game/ui/SaveNoticeUI.h"
#include "game/ui/UICounter.h"
#include "game/ui/UIStatePanelsDisplay.h"

namespace Rustwind {

namespace {

// The seams look the screens up each time, so they never outlive a scene.
void InstallSeams() {
  // A scene without this HUD turns the call into a no-op, so the player's code need not know
  // whether one is loaded.
  PlayerStateController::UpdateUIHook = [] {
    if (CharacterStateUI* hud = CharacterStateUI::Instance()) hud->UpdateUI();
  };
  // Show throws std::out_of_range for a cause it has no text for, and nothing here catches it, so
  // the exception reaches whoever calls the hook.
  FPSController::ShowGameOverHook = [](GameOverType type) {
    if (GameOverUI* screen = GameOverUI::Instance()) screen->Show(type);
  };
  // The caller gets the object the pause menu lives on, and the menu is open while that object is
  // active. Null therefore means that no pause menu can be opened at the moment.
  InputManager::PauseScreenObject = []() -> Engine::GameObject* {
    // No pause menu over the game-over screen: closing it would let time run again.
    if (GameOverUI* over = GameOverUI::Instance(); over && over->IsShown()) return nullptr;
    PauseUI* pause = PauseUI::Instance();
    return pause ? pause->GetGameObject() : nullptr;
  };
}

// "lang ru|en|es|ja": shows the word table's column for a language (screenshots, checks).
void RegisterLanguageCommand() {
  // The check comes before Get() because the console is a service of the runtime; without a
  // runtime the command is simply not added.
  if (!Engine::Runtime::Exists()) return;
  Engine::Runtime::Get().Service<Engine::DevConsole>().Register(
      "lang", "Show the texts in a language: ru, en, es or ja", [](std::string_view arg) {
        // Names are compared exactly, so "EN" or an empty argument matches no row and ends in the
        // warning below the loop.
        static constexpr std::pair<std::string_view, Language> kNames[] = {
            {"ru", Language::Russian}, {"en", Language::English}, {"es", Language::Spanish}, {"ja", Language::Japan}};
        for (auto [name, language] : kNames)
          if (arg == name) {
            if (LocalizationManager* words = LocalizationManager::Instance()) words->UpdateLanguage(language);
            else Engine::Log::Warning("lang: there is no word table");
            // Leaves after the match even when the word table is absent, so a known language is
            // not also reported as unknown.
            return;
          }
        Engine::Log::Warning("lang: unknown language \"{}\" (ru, en, es or ja)", arg);
      });
}

// "die [hunger|wounds]": ends the player's life (looking at the game-over screen).
void RegisterDieCommand() {
  if (!Engine::Runtime::Exists()) return;
  Engine::Runtime::Get().Service<Engine::DevConsole>().Register(
      "die", "End the player's life: die [hunger|wounds]", [](std::string_view arg) {
        FPSController* player = FPSController::Instance();
        if (!player) {
          Engine::Log::Warning("die: there is no player");
          return;
        }
        // With "hunger" the food is emptied first, so the player already has none when the health
        // reaches 0. No argument and "wounds" leave the food as it is, and any other word returns
        // before the health is touched.
        if (arg == "hunger") player->SetFood(0);
        else if (!arg.empty() && arg != "wounds") {
          Engine::Log::Warning("die: unknown cause \"{}\" (hunger or wounds)", arg);
          return;
        }
        player->SetHealth(0);
      });
}

// "feed": food, health and stamina back to 100 (long unattended runs keep the player alive with it).
void RegisterFeedCommand() {
  if (!Engine::Runtime::Exists()) return;
  Engine::Runtime::Get().Service<Engine::DevConsole>().Register("feed", "Fill the player's food, health and stamina",
                                                                [](std::string_view) {
                                                                  FPSController* player = FPSController::Instance();
                                                                  if (!player) {
                                                                    Engine::Log::Warning("feed: there is no player");
                                                                    return;
                                                                  }
                                                                  // The values are set, not added: food at 30 becomes
                                                                  // 100, not 130.
                                                                  player->SetFood(100);
                                                                  player->SetStamina(100);
                                                                  player->SetHealth(100);
                                                                });
}

}  // namespace

// Call this once the runtime exists if the console commands are wanted: each of the three command
// registrations returns silently without one, and nothing here tries again later.
void RegisterGameUiComponents() {
  Engine::RegisterComponentTypes<CharacterStateUI, CarStatUI, DistanceCounter, UICounter, UIStatePanelsDisplay,
                                 FaceToCamera, HudNotices>();
  Engine::RegisterComponentTypes<GameOverUI, PauseUI, MenuUI, LinkOpener, AdCountdownUI, RewardItem>();
  Engine::RegisterComponentTypes<SaveNoticeUI>();
  InstallSeams();
  RegisterLanguageCommand();
  RegisterDieCommand();
  RegisterFeedCommand();
}

}  // namespace Rustwind

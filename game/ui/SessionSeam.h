#pragma once
// What the menus ask of the session saver. The saver does not exist yet: it
// installs these when it does. Until then the menus fall back as noted.

#include <functional>

namespace Rustwind {

struct SessionSeam {
  // Saves the session now (the pause menu opens). Empty: nothing is saved.
  static inline std::function<void()> Save;
  // Loads the game scene with the saved session restored. Empty: loads it as a new game.
  static inline std::function<void()> LoadContinue;
  // Loads the game scene without restoring the session. Empty: loads the game scene.
  static inline std::function<void()> LoadNewGame;

  // The fallbacks above, for the callers.
  static void SaveNow();
  static void Continue();
  static void NewGame();
};

}  // namespace Rustwind

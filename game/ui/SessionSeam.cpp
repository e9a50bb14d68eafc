/*
 * Passes each menu request to its installed hook, or takes the fallback when the hook is empty.
 */
#include "game/ui/SessionSeam.h"

#include "engine/core/Engine.h"

namespace Rustwind {

namespace {
constexpr int kGameScene = 1;
void LoadGameScene() { Engine::Runtime::Get().Scenes().LoadScene(kGameScene); }
}  // namespace

void SessionSeam::SaveNow() {
  if (Save) Save();
}

void SessionSeam::Continue() {
  // An installed hook takes over the whole load, so the scene is not loaded twice.
  if (LoadContinue) return LoadContinue();
  Engine::Log::Info("[SessionSeam] no session saver: continuing starts a new game");
  LoadGameScene();
}

void SessionSeam::NewGame() {
  if (LoadNewGame) return LoadNewGame();
  LoadGameScene();
}

}  // namespace Rustwind

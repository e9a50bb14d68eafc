/*
 * Makes the first instance persistent, while any later one destroys its whole object.
 */
#include "game/core/DontDestroy.h"

namespace Rustwind {

void DontDestroy::Awake() {
  DontDestroy* kept = Instance();
  if (kept && kept != this) {
    Engine::Destroy(GetGameObject());
    return;
  }
  Engine::DontDestroyOnLoad(GetGameObject());
}

}  // namespace Rustwind

#include "game/player/PlayerComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "game/player/FPSController.h"

namespace Rustwind {

void RegisterPlayerComponents() { Engine::RegisterComponentTypes<FPSController>(); }

}  // namespace Rustwind

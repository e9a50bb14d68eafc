/*
 * Registers the player's component types with the engine in two calls; a new player component has
 * to be added to one of these lists to be registered here.
 */
#include "game/player/PlayerComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "game/player/CameraMoveFov.h"
#include "game/player/DamageZone.h"
#include "game/player/DisableDeath.h"
#include "game/player/FPSController.h"
#include "game/player/Footsteps.h"
#include "game/player/Hand.h"
#include "game/player/PlayerStateController.h"

namespace Rustwind {

void RegisterPlayerComponents() {
  Engine::RegisterComponentTypes<FPSController, PlayerStateController, DamageZone, DisableDeath, Hand,
                                 CameraMoveFov>();
  Engine::RegisterComponentTypes<Footsteps>();
}

}  // namespace Rustwind

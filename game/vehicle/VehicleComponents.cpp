/*
 * Registers the vehicle components with the engine's component registry in one call, split over
 * two type lists.
 */
#include "game/vehicle/VehicleComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "game/vehicle/CarAudio.h"
#include "game/vehicle/CarBrakeInteraction.h"
#include "game/vehicle/CarCollision.h"
#include "game/vehicle/CarConditionsV2.h"
#include "game/vehicle/CarControllerV2.h"
#include "game/vehicle/CarInteractable.h"
#include "game/vehicle/CarInteriorLogic.h"
#include "game/vehicle/CarLightV2.h"
#include "game/vehicle/CarManager.h"
#include "game/vehicle/CarRotationFix.h"
#include "game/vehicle/CarStartInteraction.h"
#include "game/vehicle/FuelIndicator.h"

namespace Rustwind {

// Must run before content that uses these types is loaded. A new type needs its include above and
// its name in one of the lists.
void RegisterVehicleComponents() {
  Engine::RegisterComponentTypes<CarManager, CarControllerV2, CarConditionsV2, CarInteractable, CarStartInteraction,
                                 CarBrakeInteraction, CarRotationFix, CarCollision>();
  Engine::RegisterComponentTypes<CarAudio, CarLightV2, CarInteriorLogic, FuelIndicator>();
}

}  // namespace Rustwind

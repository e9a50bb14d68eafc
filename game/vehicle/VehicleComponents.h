#pragma once
// Makes the vehicle component types known to content loading.

namespace Rustwind {
void RegisterVehicleComponents();
}

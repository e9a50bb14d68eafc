#pragma once
// Makes component types known by name to content loading. A type registers on
// first use of T::StaticType(); static libraries drop unreferenced
// self-registering objects, so each library lists its types in one function
// that the application calls at start-up:
//   void RegisterVehicleComponents() {
//     Engine::RegisterComponentTypes<CarControllerV2, CarConditions, CarPlacementV2>();
//   }

namespace Engine {

template <class... T>
void RegisterComponentTypes() {
  (static_cast<void>(T::StaticType()), ...);
}

}  // namespace Engine

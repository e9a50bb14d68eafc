#pragma once
// Start-up of the game on the engine: component types known to content, the
// scenes by build index, and the developer console's game commands.

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace Engine {
class DevConsole;
}

namespace Rustwind {

class CarControllerV2;

struct GameBoot {
  // Everything below, in order, for a fresh runtime: components, scenes,
  // console commands, and the start of streaming when the game scene loads.
  static bool Start(Engine::Runtime& runtime);
  // Every engine and game component type, by name, for content files.
  static void RegisterComponents();
  // Scenes from assets/scenes/build.json (0 menu, 1 game); false when it cannot be read.
  static bool RegisterScenes(Engine::SceneManager& scenes);
  // "seat", "unseat", "ignition", "parkbrake": act on the car nearest the player.
  static void RegisterConsoleCommands(Engine::DevConsole& console);
  // The registered car nearest the player (or the origin), or null.
  static CarControllerV2* NearestCar();
  // Scripted runs: installs on each free slot of the car the nearest loose
  // part of its name lying within reach (metres) of the car, as the player
  // would by hand; answers how many went on.
  static int AssembleCar(CarControllerV2* car, float reach = 15.0f);
};

}  // namespace Rustwind

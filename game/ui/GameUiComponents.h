#pragma once
// Start-up of the game's own screens: their component types for content, the
// seams through which the player and the desktop input reach them, and the
// developer console's "lang", "die" and "feed" commands.

namespace Rustwind {

void RegisterGameUiComponents();

}  // namespace Rustwind

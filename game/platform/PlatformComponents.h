#pragma once
// Makes the platform components known by name to content loading; the
// application calls this once at start-up.

namespace Rustwind {

void RegisterPlatformComponents();

}  // namespace Rustwind

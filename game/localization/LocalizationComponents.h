#pragma once
// Makes the localisation components known by name to content loading; the
// application calls this once at start-up.

namespace Rustwind {

void RegisterLocalizationComponents();

}  // namespace Rustwind

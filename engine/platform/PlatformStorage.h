#pragma once
// The folder the platform keeps for the app's saves and settings: SDL's
// preferences folder on a phone, an IndexedDB-backed folder in the browser.
// The desktop keeps its XDG folder (nothing to do).

namespace Engine::Platform {

// Call once at start, before anything reads the data folder.
void ChoosePlatformDataFolder();
// False while the browser is still loading the stored folder from IndexedDB
// (read the save only after); always true elsewhere.
bool PlatformDataFolderReady();

}  // namespace Engine::Platform

/*
 * Selects the data folder per platform at compile time. In the browser the mount returns before
 * its files are loaded, so a flag on Module carries completion from the JavaScript callback to
 * PlatformDataFolderReady, which the caller polls.
 */
#include "engine/platform/PlatformStorage.h"

#include "engine/core/Storage.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#elif defined(__ANDROID__)
#include <SDL.h>
#endif

namespace Engine::Platform {

void ChoosePlatformDataFolder() {
#if defined(__EMSCRIPTEN__)
  // Mounted once; the stored files arrive asynchronously (PlatformDataFolderReady).
  EM_ASM({
    if (!FS.analyzePath('/rustwind').exists) FS.mkdir('/rustwind');
    FS.mount(IDBFS, {}, '/rustwind');
    Module.rwDataReady = false;
    FS.syncfs(
        true, function(err) {
          if (err) console.error('[Storage] cannot load the stored data folder: ' + err);
          // Set after an error too, so startup does not wait forever.
          Module.rwDataReady = true;
        });
  });
  Paths::SetPlatformDataFolder("/rustwind");
#elif defined(__ANDROID__)
  // SDL allocates this string and returns null on failure, in which case no folder is set.
  if (char* path = SDL_GetPrefPath("", "rustwind")) {
    Paths::SetPlatformDataFolder(path);
    SDL_free(path);
  }
#endif
}

bool PlatformDataFolderReady() {
#if defined(__EMSCRIPTEN__)
  return EM_ASM_INT({ return Module.rwDataReady ? 1 : 0; }) != 0;
#else
  return true;
#endif
}

}  // namespace Engine::Platform

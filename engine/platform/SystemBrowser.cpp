/*
 * Checks an address's scheme and characters, then hands it to the installed opener or, without
 * one, to SDL.
 */
#include "engine/platform/SystemBrowser.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace Engine::SystemBrowser {

namespace {
// Built on first call, so SetOpener also works during another file's static initialisation.
Opener& CustomOpener() {
  static Opener opener;
  return opener;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}
}  // namespace

bool IsOpenableUrl(std::string_view url) {
  size_t rest = 0;
  if (StartsWithNoCase(url, "https://")) rest = 8;
  else if (StartsWithNoCase(url, "http://")) rest = 7;
  else return false;
  if (url.size() <= rest) return false;
  // Unsigned, because as negative chars the UTF-8 bytes from 0x80 up would pass for control
  // characters and be refused.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

bool Open(const std::string& url) {
  if (!IsOpenableUrl(url)) {
    Log::Warning("[SystemBrowser] refused to open \"{}\": only http and https addresses are opened", url);
    return false;
  }
  if (CustomOpener()) return CustomOpener()(url);
  if (SDL_OpenURL(url.c_str()) != 0) {
    Log::Warning("[SystemBrowser] cannot open {}: {}", url, SDL_GetError());
    return false;
  }
  return true;
}

void SetOpener(Opener opener) { CustomOpener() = std::move(opener); }

}  // namespace Engine::SystemBrowser

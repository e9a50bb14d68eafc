#pragma once
// Opens a web address in the system's browser. Only http and https addresses
// are handed on, as one argument to the desktop's opener (SDL_OpenURL: no
// shell takes part), so an address cannot run anything or name a local file.

#include <functional>
#include <string>
#include <string_view>

namespace Engine::SystemBrowser {

// Whether an address may be opened: http:// or https://, something after the
// scheme, and no spaces or control characters.
bool IsOpenableUrl(std::string_view url);

// Opens the address; false (logged) when it is refused or the system cannot open it.
bool Open(const std::string& url);

// Replaces the system call (tests); an empty opener restores it.
using Opener = std::function<bool(const std::string&)>;
void SetOpener(Opener opener);

}  // namespace Engine::SystemBrowser

/*
 * Registers three console commands and carries them out. Saving text in and out goes through the
 * current platform layer as one raw string, while the autosave period is read from and set on the
 * live save manager. Bad autosave input is reported by throwing, but the two save commands return
 * silently when there is no platform layer.
 */
#include "game/session/ConsoleGetSaveFile.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "engine/core/Log.h"
#include "engine/devtools/DevConsole.h"
#include "engine/render/Window.h"
#include "game/platform/PlatformIntegration.h"
#include "game/session/SaveManager.h"

namespace Rustwind {

using namespace Engine;

void ConsoleGetSaveFile::Register(DevConsole& console) {
  console.Register("gsave", "Copy the save file's text to the clipboard", [](std::string_view) { A(); });
  console.Register("ssave", "Write the argument as the save file's text (read at the next start)",
                   [](std::string_view data) { B(data); });
  // Scripted runs and tests shorten the autosave period without editing the scene.
  console.Register("autosave", "Autosave every SECONDS of game time (no argument: show the period)",
                   [](std::string_view arg) {
                     SaveManager* manager = SaveManager::Instance();
                     if (!manager) throw std::runtime_error("autosave: there is no save manager");
                     if (arg.empty()) {
                       Log::Info("[autosave] every {} s", manager->SaveInterval());
                       return;
                     }
                     // strtof needs a terminated string, which a string_view does not promise, so
                     // the argument is copied first.
                     const std::string text(arg);
                     char* end = nullptr;
                     const float seconds = std::strtof(text.c_str(), &end);
                     // The whole argument must be one positive finite number: "abc" leaves end at
                     // the start, "10s" leaves it on the s, "0" and "nan" fail the comparison with
                     // zero, and "inf" or an overflowing "1e50" fails isfinite.
                     if (end == text.c_str() || *end != '\0' || !(seconds > 0) || !std::isfinite(seconds))
                       throw std::invalid_argument("autosave: give a period in seconds, not \"" + text + "\"");
                     manager->SetSaveInterval(seconds);
                     Log::Info("[autosave] every {} s", seconds);
                   });
}

void ConsoleGetSaveFile::A() {
  IPlatformLayer* layer = PlatformIntegration::Current();
  if (!layer) return;
  const std::string text = layer->GetSaveRaw();
  if (Window::SetClipboardText(text)) Log::Info("[gsave] {} bytes copied to the clipboard", text.size());
  else Log::Info("[gsave] no clipboard here; the save text follows\n{}", text);
}

void ConsoleGetSaveFile::B(std::string_view data) {
  IPlatformLayer* layer = PlatformIntegration::Current();
  if (!layer) return;
  // Nothing is parsed here, so malformed text is passed to the layer as it stands.
  layer->SetSaveRaw(std::string(data));
  Log::Info("[ssave] {} bytes written; they take effect at the next start", data.size());
}

}  // namespace Rustwind

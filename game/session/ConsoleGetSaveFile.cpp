#include "game/session/ConsoleGetSaveFile.h"

#include "engine/core/Log.h"
#include "engine/devtools/DevConsole.h"
#include "engine/render/Window.h"
#include "game/platform/PlatformIntegration.h"

namespace Rustwind {

using namespace Engine;

void ConsoleGetSaveFile::Register(DevConsole& console) {
  console.Register("gsave", "Copy the save file's text to the clipboard", [](std::string_view) { A(); });
  console.Register("ssave", "Write the argument as the save file's text (read at the next start)",
                   [](std::string_view data) { B(data); });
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
  layer->SetSaveRaw(std::string(data));
  Log::Info("[ssave] {} bytes written; they take effect at the next start", data.size());
}

}  // namespace Rustwind

// The input-script reader on any text; a script that reads is played into the
// input service when it is short enough to play frame by frame.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Engine::Log::SetConsoleEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Engine::InputScript script;
  std::string error;
  if (!Engine::InputScript::Parse(text, script, error)) {
    if (error.rfind("line ", 0) != 0) std::abort();
    return 0;
  }
  std::int64_t last = -1;
  for (const Engine::InputScriptEvent& e : script.Events()) {
    if (e.frame < last) std::abort();  // ordered by frame
    last = e.frame;
  }
  if (script.LastFrame() > 300) return 0;

  Engine::Runtime runtime;
  std::size_t consoleLines = 0;
  auto& player = runtime.Service<Engine::InputScriptPlayer>();
  player.Play(script, [&](const std::string&) { ++consoleLines; });
  for (std::int64_t frame = 0; frame <= script.LastFrame() + 1; ++frame) {
    runtime.Tick(1.0f / 60);
    static_cast<void>(Engine::Input::GetAxis("Horizontal"));
    static_cast<void>(Engine::Input::GetAxis("Mouse X"));
    static_cast<void>(Engine::Input::TouchCount());
  }
  if (!player.Finished()) std::abort();
  return 0;
}

#pragma once
// Developer console commands around the save file: "gsave" copies its text
// out, "ssave <text>" writes raw text that the next start reads.

#include <string>
#include <string_view>

namespace Engine {
class DevConsole;
}

namespace Rustwind {

class ConsoleGetSaveFile {
 public:
  static void Register(Engine::DevConsole& console);
  // "gsave": to the clipboard; without a display the text goes to the log.
  static void A();
  // "ssave": the text replaces the file; the running game keeps its live data.
  static void B(std::string_view data);
};

}  // namespace Rustwind

/*
 * Keeps a table of named text commands, sorted by name, and runs one per input line. Execute takes
 * the first word as the command name and passes the trimmed rest to the handler as one string, so
 * a handler splits its own arguments. A handler reports bad input by throwing a std::exception,
 * which Execute turns into a log entry, a history line and a false result.
 */
#include "engine/devtools/DevConsole.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ParseNumber.h"

namespace Engine {

namespace {
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}
// "<object name> <dx> <dy> <dz>": the name may hold spaces, the offset is the last three words.
void MoveObject(std::string_view arg) {
  float offset[3] = {0, 0, 0};
  std::string_view rest = Trim(arg);
  // Works from the right so the name can keep its spaces: "Wheel FL 0 0 1000" yields 1000, 0, 0
  // and leaves "Wheel FL". Since rest stays trimmed, a blank found here has text before it, so the
  // name is never empty; "1 2 3" ends in the usage error.
  for (int i = 2; i >= 0; --i) {
    const size_t space = rest.find_last_of(" \t");
    if (space == std::string_view::npos) throw std::invalid_argument("usage: move <object> <dx> <dy> <dz>");
    const std::string_view word = rest.substr(space + 1);
    const auto [end, ec] = ParseNumber(word.data(), word.data() + word.size(), offset[i]);
    // The end check rejects words that are only partly numeric, such as "12abc".
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(offset[i]))
      throw std::invalid_argument("not a number: " + std::string(word));
    rest = Trim(rest.substr(0, space));
  }
  GameObject* go = FindGameObject(rest);
  if (!go) throw std::invalid_argument("no object named '" + std::string(rest) + "'");
  go->GetTransform()->Translate(Vec3(offset[0], offset[1], offset[2]));
}

}  // namespace

DevConsole::DevConsole() {
  Register("help", "lists the commands", [this](std::string_view) {
    for (auto& c : commands_) Print(c.name + " - " + c.help);
  });
  // Drives a long way in no time, e.g. to see the world 1,000 km down the road.
  Register("move", "moves an object by an offset in metres: move <object> <dx> <dy> <dz>", MoveObject);
}

bool DevConsole::Register(std::string name, std::string help, Handler handler) {
  // Execute cuts the name at the first blank, so a name containing one could never be called.
  if (name.empty() || name.find_first_of(" \t") != std::string::npos || !handler) {
    Log::Error("[DevConsole] cannot register command '{}'", name);
    return false;
  }
  // A name already in use gets the new help and handler, which keeps names unique.
  for (auto& c : commands_)
    if (c.name == name) {
      c.help = std::move(help);
      c.handler = std::move(handler);
      return true;
    }
  commands_.push_back({std::move(name), std::move(help), std::move(handler)});
  std::sort(commands_.begin(), commands_.end(), [](auto& a, auto& b) { return a.name < b.name; });
  return true;
}

void DevConsole::Unregister(std::string_view name) {
  std::erase_if(commands_, [&](const Command& c) { return c.name == name; });
}

bool DevConsole::Has(std::string_view name) const {
  return std::any_of(commands_.begin(), commands_.end(), [&](auto& c) { return c.name == name; });
}

void DevConsole::Print(std::string line) {
  Log::Info("[Console] {}", line);
  history_.push_back(std::move(line));
  // The 501st line drops the oldest 100 in one go, leaving 401, so the costly front erase is rare.
  if (history_.size() > 500) history_.erase(history_.begin(), history_.begin() + 100);
}

bool DevConsole::Execute(std::string_view line) {
  line = Trim(line);
  if (line.empty()) return false;
  const size_t space = line.find_first_of(" \t");
  const std::string_view name = line.substr(0, space);
  // Without the npos test, space + 1 would wrap to 0 and pass the command name as its own
  // argument.
  const std::string_view arg = space == std::string_view::npos ? std::string_view() : Trim(line.substr(space + 1));
  Print("> " + std::string(line));
  // Copy the handler: a command may register or remove commands.
  Handler handler;
  for (auto& c : commands_)
    if (c.name == name) handler = c.handler;
  if (!handler) {
    Log::Warning("[DevConsole] unknown command: {}", name);
    // Goes straight into the history because Print would log the message a second time.
    history_.push_back("unknown command: " + std::string(name));
    return false;
  }
  try {
    handler(arg);
  } catch (const std::exception& e) {
    Log::Error("[DevConsole] {} failed: {}", name, e.what());
    history_.push_back(std::string(name) + " failed: " + e.what());
    return false;
  }
  return true;
}

}  // namespace Engine

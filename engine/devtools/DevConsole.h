#pragma once
// The developer console: commands registered by name, each taking the rest of
// the line as its text argument. Typed in the overlay or given on the command
// line (`--console "name argument"`). A runtime service.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Runtime.h"

namespace Engine {

class DevConsole : public RuntimeSystem {
 public:
  using Handler = std::function<void(std::string_view argument)>;
  struct Command {
    std::string name;
    std::string help;
    Handler handler;
  };

  DevConsole();

  // Registers (or replaces) a command; names hold no spaces.
  bool Register(std::string name, std::string help, Handler handler);
  void Unregister(std::string_view name);
  bool Has(std::string_view name) const;
  // Runs "name argument"; false (logged) for an unknown command. A handler
  // that throws is logged and reported as a failure.
  bool Execute(std::string_view line);

  const std::vector<Command>& Commands() const { return commands_; }
  // What the console showed: commands run and their echo.
  const std::vector<std::string>& History() const { return history_; }
  void Print(std::string line);

 private:
  std::vector<Command> commands_;
  std::vector<std::string> history_;
};

}  // namespace Engine

// rustwind-save: reads a save file with the game's reader and either says why
// it is not a valid save (exit code 1, reason on stderr) or prints it. Fields
// the game would read as fresh values (a value of the wrong type) are listed
// on stderr as warnings; the file still counts as valid. The file is only
// read, never changed.
//
//   rustwind-save FILE            same as --print
//   rustwind-save --check FILE    exit code only (and "ok" on stdout)
//   rustwind-save --print FILE    the canonical one-line form the game writes
//   rustwind-save --pretty FILE   the same document indented
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "engine/core/Storage.h"
#include "game/persistence/SaveJson.h"

int main(int argc, char** argv) {
  CLI::App app{"Checks and prints Rustwind save files (the file is never changed)."};
  std::string path;
  bool check = false, print = false, pretty = false;
  app.add_option("file", path, "the save file, e.g. save.json")->required();
  auto* checkFlag = app.add_flag("--check", check, "only check the file; exit code 0 when it is a valid save");
  auto* printFlag = app.add_flag("--print", print, "print the canonical one-line form (default)");
  auto* prettyFlag = app.add_flag("--pretty", pretty, "print the document indented");
  checkFlag->excludes(printFlag)->excludes(prettyFlag);
  printFlag->excludes(prettyFlag);
  CLI11_PARSE(app, argc, argv);

  std::error_code ec;
  const auto text = std::filesystem::is_regular_file(path, ec) ? Engine::ReadFile(path) : std::nullopt;
  if (!text) {
    std::cerr << path << ": cannot read the file\n";
    return 2;
  }
  YG::SavesYG save;
  std::string error;
  std::vector<std::string> warnings;
  if (!YG::FromJson(*text, save, &error, &warnings)) {
    std::cerr << path << ": not a valid save: " << error << "\n";
    return 1;
  }
  // The game loads such a file too, with these fields fresh.
  for (const std::string& w : warnings) std::cerr << path << ": warning: " << w << "\n";
  if (check) {
    std::cout << "ok\n";
  } else if (pretty) {
    std::cout << YG::ToPrettyJson(save) << "\n";
  } else {
    std::cout << YG::ToJson(save) << "\n";
  }
  return std::cout.flush() ? 0 : 2;
}

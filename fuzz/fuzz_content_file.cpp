// The content file reader on any text: a template file, or a scene file's
// objects, read through the asset database into a fresh runtime's template
// scene (no object starts its lifecycle). Templates that the text names are
// the game's own, reachable under templates/.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/content/AssetDatabase.h"
#include "engine/content/ContentFileReader.h"
#include "engine/core/Engine.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/boot/GameBoot.h"

namespace fs = std::filesystem;

namespace {
std::string g_root;   // asset folder of the run
std::string g_input;  // where each input is written
constexpr const char* kInput = "fuzz/input.json";
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Engine::Log::SetConsoleEnabled(false);
  Rustwind::GameBoot::RegisterComponents();
  const fs::path root = fs::temp_directory_path() / ("rustwind-fuzz-content-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "fuzz");
  for (const char* folder : {"templates", "localization"})
    fs::create_directory_symlink(fs::path(RW_FUZZ_ASSETS) / folder, root / folder);
  g_root = root.string();
  g_input = (root / kInput).string();
  ::unsetenv("RW_ASSETS");  // the root set below wins
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(g_input, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
  }
  Engine::Runtime runtime;
  Engine::AssetDatabase& db = Engine::AssetDatabase::Get();
  db.SetRoot(g_root);
  const nlohmann::json* json = db.LoadJson(kInput);
  if (!json) return 0;
  if (json->is_object() && json->contains("objects") && (*json)["objects"].is_array()) {
    // A scene file: its objects, built as a scene load builds them.
    Engine::ContentFileReader reader(db, kInput, runtime.Scenes().TemplateScene());
    Engine::ObjectOps::SuspendActivation suspend;
    for (const auto& node : (*json)["objects"]) reader.CreateRoot(node);
    reader.ReadFields();
    return 0;
  }
  if (Engine::GameObject* root = db.LoadTemplate(kInput)) {
    // What reads must also write back as content.
    static_cast<void>(db.WriteTemplate(root));
  }
  return 0;
}

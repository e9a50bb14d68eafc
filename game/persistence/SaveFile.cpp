#include "game/persistence/SaveFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Storage.h"
#include "game/persistence/SaveJson.h"

namespace fs = std::filesystem;

namespace YG {

namespace {

// Moves a broken save to the first free "<path>.broken", "<path>.broken.1", ...
// A hard link claims the name only when it is free, so an older copy is never
// replaced; file systems without hard links fall back to check-then-rename.
std::string MoveAside(const std::string& path, std::string* error) {
  for (int n = 0; n < 10000; ++n) {
    std::string target = path;
    target += ".broken";
    if (n > 0) {
      target += '.';
      target += std::to_string(n);
    }
    if (::link(path.c_str(), target.c_str()) == 0) {
      ::unlink(path.c_str());
      return target;
    }
    if (errno == EEXIST) continue;
    std::error_code ec;
    if (fs::exists(target, ec)) continue;
    if (std::rename(path.c_str(), target.c_str()) == 0) return target;
    if (error) *error = std::strerror(errno);
    return {};
  }
  if (error) *error = "no free name";
  return {};
}

}  // namespace

SaveLoadResult SaveFile::Load(const std::string& path) {
  SaveLoadResult result;
  std::error_code ec;
  if (!fs::exists(path, ec)) return result;  // Missing: a fresh save

  const std::string name = fs::path(path).filename().string();
  // An oversized file is not even read: it could take more memory than the game has.
  const std::uintmax_t size = fs::file_size(path, ec);
  std::optional<std::string> text;
  if (ec) {
    result.error = "cannot read the file";
  } else if (size > kMaxSaveBytes) {
    result.error = "the file has " + std::to_string(size) + " bytes, more than the " +
                   std::to_string(kMaxSaveBytes / (1024 * 1024)) + " MB a save may have";
  } else {
    text = Engine::ReadFile(path);
    if (!text) result.error = "cannot read the file";
  }
  if (text && FromJson(*text, result.data, &result.error, &result.warnings)) {
    result.status = SaveLoadStatus::Loaded;
    for (const std::string& w : result.warnings) Engine::Log::Warning("[SaveFile] {}: {}", name, w);
    return result;
  }
  result.status = SaveLoadStatus::Broken;
  result.data = SavesYG{};
  result.warnings.clear();

  std::string moveError;
  result.movedTo = MoveAside(path, &moveError);
  if (!result.movedTo.empty()) {
    Engine::Log::Warning("[SaveFile] {} is not a valid save ({}); kept as {}, starting a fresh save", name,
                         result.error, fs::path(result.movedTo).filename().string());
  } else {
    Engine::Log::Warning(
        "[SaveFile] {} is not a valid save ({}) and could not be moved aside ({}); starting a fresh save", name,
        result.error, moveError);
  }
  return result;
}

bool SaveFile::Save(const std::string& path, const SavesYG& save, std::string* error) {
  return Engine::WriteFileAtomic(path, ToJson(save), error);
}

}  // namespace YG

/*
 * Loads the save file into records and writes them back. Load checks existence, crash mark and
 * size before parsing; a failure after the first check falls through to one shared ending that
 * resets the data and moves the file aside. MarkContinuing and Load must build the same mark path.
 */
#include "game/persistence/SaveFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Storage.h"
#include "game/persistence/SaveJson.h"

namespace fs = std::filesystem;

namespace YG {

namespace {

// Moves a broken save to the first free "<path>.broken", "<path>.broken.1", ...
std::string MoveAside(const std::string& path, std::string* error) { return Engine::KeepAside(path, error); }

}  // namespace

SaveLoadResult SaveFile::Load(const std::string& path) {
  SaveLoadResult result;
  std::error_code ec;
  // exists also answers false when the path cannot be examined, so that case counts as Missing and
  // nothing is moved.
  if (!fs::exists(path, ec)) return result;  // Missing: a fresh save

  const std::string name = fs::path(path).filename().string();
  const std::string mark = path + ".continuing";
  const bool crashed = fs::exists(mark, ec);
  // An oversized file is not even read: it could take more memory than the game has.
  const std::uintmax_t size = fs::file_size(path, ec);
  std::optional<std::string> text;
  // Tested first, so a marked save is set aside unparsed even when its text is valid. Removing the
  // mark keeps it from condemning the next save too.
  if (crashed) {
    ::unlink(mark.c_str());
    result.error = "the last start that continued it did not reach its first frame";
  } else if (ec) {
    // file_size returns the largest possible value on failure, so ec must be tested before the
    // size.
    result.error = "cannot read the file";
  } else if (size > kMaxSaveBytes) {
    // A file of exactly 16,777,216 bytes is still read; one byte more ends here, reported against
    // 16 MB.
    result.error = "the file has " + std::to_string(size) + " bytes, more than the " +
                   std::to_string(kMaxSaveBytes / (1024 * 1024)) + " MB a save may have";
  } else {
    text = Engine::ReadFile(path);
    if (!text) result.error = "cannot read the file";
  }
  if (text && FromJson(*text, result.data, &result.error, &result.warnings)) {
    result.status = SaveLoadStatus::Loaded;
    // Each scene's platform layer reads the file again: the same text is not warned about twice.
    static std::pair<std::string, size_t> warnedFor;
    // Only the last text warned about is remembered, by path and hash, so an edited save warns
    // again.
    std::pair<std::string, size_t> key{path, std::hash<std::string>()(*text)};
    if (key != warnedFor)
      for (const std::string& w : result.warnings) Engine::Log::Warning("[SaveFile] {}: {}", name, w);
    if (!result.warnings.empty()) warnedFor = std::move(key);
    return result;
  }
  result.status = SaveLoadStatus::Broken;
  result.data = SavesYG{};
  result.warnings.clear();

  std::string moveError;
  result.movedTo = MoveAside(path, &moveError);
  // A save set aside for its mark may hold valid JSON, so this message does not call it invalid.
  if (crashed && !result.movedTo.empty()) {
    Engine::Log::Warning("[SaveFile] {}: {}; kept as {}, starting a fresh save", name, result.error,
                         fs::path(result.movedTo).filename().string());
  } else if (!result.movedTo.empty()) {
    Engine::Log::Warning("[SaveFile] {} is not a valid save ({}); kept as {}, starting a fresh save", name,
                         result.error, fs::path(result.movedTo).filename().string());
  } else {
    Engine::Log::Warning(
        "[SaveFile] {} is not a valid save ({}) and could not be moved aside ({}); starting a fresh save", name,
        result.error, moveError);
  }
  return result;
}

void SaveFile::MarkContinuing(const std::string& path, bool continuing) {
  const std::string mark = path + ".continuing";
  std::string error;
  // The result of unlink is ignored, so clearing a mark that is not there is fine.
  if (!continuing) ::unlink(mark.c_str());
  else if (!Engine::WriteFileAtomic(mark, "continuing\n", &error))
    Engine::Log::Warning("[SaveFile] cannot mark {} as being continued: {}", fs::path(path).filename().string(), error);
}

bool SaveFile::Save(const std::string& path, const SavesYG& save, std::string* error) {
  return Engine::WriteFileAtomic(path, ToJson(save), error);
}

}  // namespace YG

#pragma once
// The persistent data folder and the stored settings kept in it.

#include <cstddef>
#include <optional>
#include <string>

namespace Engine {

namespace Paths {
// The first writable of: the platform's folder (SetPlatformDataFolder),
// $XDG_DATA_HOME/rustwind, ~/.local/share/rustwind, <temp>/rustwind-<uid>;
// unless overridden. Empty (said once in the log) when none can be written:
// then InData gives "" and nothing is stored.
std::string DataFolder();
// The folder the platform keeps for the app (a phone's, the browser's), tried first.
void SetPlatformDataFolder(const std::string& folder);
// Overrides the data folder (the command line's --data-dir); created on demand.
void SetDataFolder(const std::string& folder);
// A path inside the data folder; the folder is created when missing.
std::string InData(const std::string& fileName);
}  // namespace Paths

// Writes text to a temporary file beside the target, flushes it to disk and
// renames it over the target, so the target is never left half written.
bool WriteFileAtomic(const std::string& path, const std::string& text, std::string* error = nullptr);
std::optional<std::string> ReadFile(const std::string& path);
// Moves a file that cannot be used to the first free "<path>.broken",
// "<path>.broken.1", ... (an older copy is never replaced). The new path, or
// "" with the reason when it could not be moved.
std::string KeepAside(const std::string& path, std::string* error = nullptr);

// Integer settings by key, stored in "settings.json" of the data folder and
// written through on every change. A file that does not parse, or is larger
// than kMaxSettingsBytes, is kept aside (KeepAside) with one warning.
namespace Settings {
inline constexpr size_t kMaxSettingsBytes = 64 * 1024;
int GetInt(const std::string& key, int defaultValue = 0);
void SetInt(const std::string& key, int value);
bool HasKey(const std::string& key);
void DeleteKey(const std::string& key);
void DeleteAll();
// Forgets the in-memory copy so the next access reads the file again
// (after the data folder changed).
void Reload();
}  // namespace Settings

}  // namespace Engine

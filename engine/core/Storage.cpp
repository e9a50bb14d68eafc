/*
 * Resolves the data folder, reads and writes whole files, and keeps integer settings in a map
 * backed by a JSON file. The settings accessors call Load first, which fills the map once, and
 * changes go through Save, which rewrites the whole file by way of WriteFileAtomic. Changing the
 * data folder drops the loaded state, so the next access reads from the new place.
 */
#include "engine/core/Storage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace Engine {

namespace {
std::string g_dataFolder;

std::string DefaultDataFolder() {
  // An empty variable counts as unset, so the choice falls through to the next one.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / "rustwind").string();
  if (const char* home = std::getenv("HOME"); home && *home)
    return (fs::path(home) / ".local" / "share" / "rustwind").string();
  return (fs::current_path() / "rustwind-data").string();
}
}  // namespace

namespace Paths {
std::string DataFolder() {
  if (g_dataFolder.empty()) g_dataFolder = DefaultDataFolder();
  return g_dataFolder;
}
void SetDataFolder(const std::string& folder) {
  g_dataFolder = folder;
  Settings::Reload();
}
std::string InData(const std::string& fileName) {
  const fs::path dir = DataFolder();
  std::error_code ec;
  // An error is ignored here, so the returned path does not prove that the folder exists.
  fs::create_directories(dir, ec);
  return (dir / fileName).string();
}
}  // namespace Paths

bool WriteFileAtomic(const std::string& path, const std::string& text, std::string* error) {
  const fs::path target(path);
  // Kept in the target's directory so that the rename stays within one file system:
  // "a/settings.json" is first written as "a/settings.json.tmp".
  const fs::path tmp = target.parent_path() / (target.filename().string() + ".tmp");
  auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + tmp.string();
    ::unlink(tmp.c_str());
    return false;
  };
  std::error_code ec;
  if (!target.parent_path().empty()) fs::create_directories(target.parent_path(), ec);
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail("cannot create");
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    // write may take fewer bytes than asked: with 100 left and 60 taken, p moves on by 60 and the
    // loop asks for the other 40.
    const ssize_t n = ::write(fd, p, left);
    if (n <= 0) {
      ::close(fd);
      return fail("cannot write");
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // Must come before the rename, or a crash could leave the target's name on data that never
  // reached the disk.
  if (::fsync(fd) != 0) {
    ::close(fd);
    return fail("cannot flush");
  }
  ::close(fd);
  if (std::rename(tmp.c_str(), target.c_str()) != 0) return fail("cannot rename");
  return true;
}

// An empty file gives an empty string; nullopt means the file could not be opened.
std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

namespace Settings {
namespace {
struct Store {
  bool loaded = false;
  std::map<std::string, int> values;
};
Store& S() {
  static Store s;
  return s;
}
std::string FilePath() { return Paths::InData("settings.json"); }
void Load() {
  Store& s = S();
  if (s.loaded) return;
  // Set before reading, so a missing or unparseable file is not tried again on each access.
  s.loaded = true;
  s.values.clear();
  const auto text = ReadFile(FilePath());
  if (!text) return;
  const auto j = nlohmann::json::parse(*text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    Log::Warning("[Settings] settings.json does not parse; starting with no stored settings");
    return;
  }
  // Entries that are not integers are skipped, and as Save writes only the map, the next save
  // drops them from the file.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.value().is_number_integer()) s.values[it.key()] = it.value().get<int>();
}
void Save() {
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : S().values) j[k] = v;
  std::string err;
  if (!WriteFileAtomic(FilePath(), j.dump(), &err)) Log::Error("[Settings] cannot store settings: {}", err);
}
}  // namespace

int GetInt(const std::string& key, int defaultValue) {
  Load();
  auto it = S().values.find(key);
  return it == S().values.end() ? defaultValue : it->second;
}
void SetInt(const std::string& key, int value) {
  Load();
  S().values[key] = value;
  Save();
}
bool HasKey(const std::string& key) {
  Load();
  return S().values.count(key) != 0;
}
void DeleteKey(const std::string& key) {
  Load();
  // Deleting an absent key costs no file write.
  if (S().values.erase(key)) Save();
}
void DeleteAll() {
  Load();
  S().values.clear();
  Save();
}
// The old values stay in the map until Load clears them.
void Reload() { S().loaded = false; }
}  // namespace Settings

}  // namespace Engine

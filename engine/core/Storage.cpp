#include "engine/core/Storage.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "engine/core/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace fs = std::filesystem;

namespace Engine {

namespace {
std::string g_dataFolder;
std::string g_platformFolder;
bool g_noFolder = false;  // every candidate failed; said once

bool CanWriteIn(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  return fs::is_directory(dir, ec) && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

// The platform's folder; else $XDG_DATA_HOME/rustwind, ~/.local/share/rustwind
// (HOME, else the account's home), else a folder of this user under the
// temporary folder: the first that can be written. Never the working folder
// (on a phone that is "/"). Empty when none can be written.
std::string DefaultDataFolder() {
  std::vector<fs::path> candidates;
  if (!g_platformFolder.empty()) candidates.push_back(g_platformFolder);
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) candidates.push_back(fs::path(xdg) / "rustwind");
  if (const char* home = std::getenv("HOME"); home && *home) {
    candidates.push_back(fs::path(home) / ".local" / "share" / "rustwind");
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) {
    candidates.push_back(fs::path(pw->pw_dir) / ".local" / "share" / "rustwind");
  }
  std::error_code ec;
  const fs::path temp = fs::temp_directory_path(ec);
  if (!ec) candidates.push_back(temp / ("rustwind-" + std::to_string(::getuid())));
  std::string tried;
  for (const fs::path& dir : candidates) {
    if (CanWriteIn(dir)) return dir.string();
    tried += (tried.empty() ? "" : ", ") + dir.string();
  }
  if (!g_noFolder) {
    g_noFolder = true;
    Log::Error("[Storage] no folder for saves and settings can be written (tried {}); playing on without them", tried);
  }
  return {};
}
}  // namespace

namespace Paths {
std::string DataFolder() {
  if (g_dataFolder.empty() && !g_noFolder) g_dataFolder = DefaultDataFolder();
  return g_dataFolder;
}
void SetDataFolder(const std::string& folder) {
  g_dataFolder = folder;
  Settings::Reload();
}
void SetPlatformDataFolder(const std::string& folder) {
  g_platformFolder = folder;
  if (g_dataFolder.empty()) g_noFolder = false;
}
std::string InData(const std::string& fileName) {
  const fs::path dir = DataFolder();
  if (dir.empty()) return {};  // no data folder: nothing to read, writes fail
  std::error_code ec;
  fs::create_directories(dir, ec);
  // Said once per folder: every save and setting would fail on it.
  static std::string reported;
  if (fs::exists(dir, ec) && !fs::is_directory(dir, ec) && reported != dir.string()) {
    reported = dir.string();
    Log::Error("[Storage] the data folder {} is a file, not a folder: nothing can be saved there", reported);
  }
  return (dir / fileName).string();
}
}  // namespace Paths

bool WriteFileAtomic(const std::string& path, const std::string& text, std::string* error) {
  if (path.empty()) {
    if (error) *error = "no data folder";
    return false;
  }
  const fs::path target(path);
  const fs::path tmp = target.parent_path() / (target.filename().string() + ".tmp");
  // The reason (errno) is taken before the clean-up can change it.
  auto fail = [&](const std::string& what) {
    const int reason = errno;
    if (error) *error = what + " " + tmp.string() + ": " + std::strerror(reason);
    ::unlink(tmp.c_str());
    return false;
  };
  std::error_code ec;
  if (!target.parent_path().empty()) fs::create_directories(target.parent_path(), ec);
  // A folder in the way (or a file where the folder should be) is said as such, not as a failed create.
  if (const fs::path dir = target.parent_path(); !dir.empty() && fs::exists(dir, ec) && !fs::is_directory(dir, ec)) {
    if (error) *error = dir.string() + " is a file, not a folder";
    return false;
  }
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail("cannot create");
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n <= 0) {
      const int reason = n == 0 ? EIO : errno;
      ::close(fd);
      errno = reason;
      return fail("cannot write");
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) {
    const int reason = errno;
    ::close(fd);
    errno = reason;
    return fail("cannot flush");
  }
  if (::close(fd) != 0) return fail("cannot close");
  if (std::rename(tmp.c_str(), target.c_str()) != 0) return fail("cannot rename");
#ifdef __EMSCRIPTEN__
  // The browser's data folder lives in memory until synced to IndexedDB. The
  // file system and its mounts live on the page's thread, and the save writer
  // is a worker: the sync is queued there.
  // clang-format off
  MAIN_THREAD_ASYNC_EM_ASM(FS.syncfs(false, function(err) {
    if (err) console.error('[Storage] cannot make the data folder durable: ' + err);
  }););
  // clang-format on
#endif
  return true;
}

std::string KeepAside(const std::string& path, std::string* error) {
  for (int n = 0; n < 10000; ++n) {
    std::string target = path + ".broken";
    if (n > 0) target += "." + std::to_string(n);
    // A hard link claims the name only when it is free, so an older copy is
    // never replaced; without hard links, check then rename.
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

std::optional<std::string> ReadFile(const std::string& path) {
  if (path.empty()) return std::nullopt;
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
  s.loaded = true;
  s.values.clear();
  const std::string path = FilePath();
  std::error_code ec;
  if (!fs::exists(path, ec)) return;
  // A few integers: a file far larger is not read (parsing megabytes would hold up the start).
  const std::uintmax_t size = fs::file_size(path, ec);
  std::string why;
  std::optional<std::string> text;
  if (ec) why = "cannot be read";
  else if (size > kMaxSettingsBytes)
    why = "has " + std::to_string(size) + " bytes, more than the " + std::to_string(kMaxSettingsBytes / 1024) +
          " kB stored settings may have";
  else if (!(text = ReadFile(path))) why = "cannot be read";
  nlohmann::json j;
  if (text) {
    j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) why = "does not parse";
  }
  if (!why.empty()) {
    // Kept aside like a broken save, so the next change does not overwrite it.
    std::string error;
    const std::string kept = KeepAside(path, &error);
    if (!kept.empty())
      Log::Warning("[Settings] settings.json {}; kept as {}, starting with no stored settings", why,
                   fs::path(kept).filename().string());
    else
      Log::Warning("[Settings] settings.json {} and could not be kept aside ({}); starting with no stored settings",
                   why, error);
    return;
  }
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.value().is_number_integer()) s.values[it.key()] = it.value().get<int>();
}
void Save() {
  if (Paths::DataFolder().empty()) return;  // already said once; settings live for this run only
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

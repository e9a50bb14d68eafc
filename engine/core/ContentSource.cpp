/*
 * Decides where content is read from and maps asset paths to files below a folder. Source()
 * prefers the installed source, then the registered lookup, then RW_ASSETS, then "assets"; one
 * mutex guards the first two.
 */
#include "engine/core/ContentSource.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "engine/core/Storage.h"

namespace Engine {

std::optional<std::string> FolderContentSource::Read(std::string_view assetPath) const {
  return ReadFile(Where(assetPath));
}

std::string FolderContentSource::Where(std::string_view assetPath) const {
  return (std::filesystem::path(folder_) / std::string(assetPath)).string();
}

namespace Content {
namespace {
struct State {
  std::mutex mutex;
  std::shared_ptr<const ContentSource> installed;
  const void* owner = nullptr;
  std::function<std::string()> lookup;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

void Install(std::shared_ptr<const ContentSource> source) {
  std::lock_guard lock(S().mutex);
  S().installed = std::move(source);
}

void SetFolderLookup(const void* owner, std::function<std::string()> lookup) {
  std::lock_guard lock(S().mutex);
  S().owner = owner;
  S().lookup = std::move(lookup);
}

void ClearFolderLookup(const void* owner) {
  std::lock_guard lock(S().mutex);
  // A late clear from an earlier owner leaves a newer registration alone.
  if (S().owner != owner) return;
  S().owner = nullptr;
  S().lookup = nullptr;
}

std::shared_ptr<const ContentSource> Source() {
  std::function<std::string()> lookup;
  {
    std::lock_guard lock(S().mutex);
    if (S().installed) return S().installed;
    lookup = S().lookup;
  }
  // Called on a copy after the lock is released, so a lookup that itself uses Content cannot
  // deadlock on the mutex.
  if (lookup) return std::make_shared<FolderContentSource>(lookup());
  const char* env = std::getenv("RW_ASSETS");
  // A variable set to nothing counts as unset.
  return std::make_shared<FolderContentSource>(env && *env ? env : "assets");
}
}  // namespace Content

}  // namespace Engine

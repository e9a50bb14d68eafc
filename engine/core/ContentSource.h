#pragma once
// Read-only access to the game's content: every file under the asset folder,
// fonts included, by its asset path ("scenes/build.json", "fonts/DejaVuSans.ttf").
// The desktop reads its asset folder, the browser its packaged file system (a
// folder too), a phone the APK's assets (SdlContentSource in engine/platform).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

class ContentSource {
 public:
  virtual ~ContentSource() = default;
  // The whole file; nullopt when it is missing or cannot be read.
  virtual std::optional<std::string> Read(std::string_view assetPath) const = 0;
  // Where the file is looked for, for messages.
  virtual std::string Where(std::string_view assetPath) const = 0;
};

class FolderContentSource final : public ContentSource {
 public:
  explicit FolderContentSource(std::string folder) : folder_(std::move(folder)) {}
  std::optional<std::string> Read(std::string_view assetPath) const override;
  std::string Where(std::string_view assetPath) const override;

 private:
  std::string folder_;
};

namespace Content {
// Replaces the folder with another source (a phone's packaged assets); null
// goes back to the folder.
void Install(std::shared_ptr<const ContentSource> source);
// The folder read while no source is installed: the asset database registers
// its own (owner identifies it, so only it can clear it); else $RW_ASSETS,
// else ./assets.
void SetFolderLookup(const void* owner, std::function<std::string()> lookup);
void ClearFolderLookup(const void* owner);
// The source every content read goes through.
std::shared_ptr<const ContentSource> Source();
inline std::optional<std::string> Read(std::string_view assetPath) { return Source()->Read(assetPath); }
}  // namespace Content

}  // namespace Engine

#pragma once
// Content read through SDL's file access. On Android a relative path names a
// file in the APK's assets, so a phone build installs this with an empty
// prefix (Content::Install); elsewhere the prefix is the asset folder.

#include <string>

#include "engine/core/ContentSource.h"

namespace Engine {

class SdlContentSource final : public ContentSource {
 public:
  explicit SdlContentSource(std::string prefix) : prefix_(std::move(prefix)) {}
  std::optional<std::string> Read(std::string_view assetPath) const override;
  std::string Where(std::string_view assetPath) const override { return prefix_ + std::string(assetPath); }

 private:
  std::string prefix_;
};

}  // namespace Engine

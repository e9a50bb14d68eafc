#pragma once
// The desktop layer: the phone layer's save file, data folder, language and
// advertisement stand-in, with keyboard and mouse as the input.

#include "game/platform/DunePluginAndroid.h"

namespace Rustwind {

class DesktopPlatformLayer final : public DunePluginAndroid {
 public:
  bool IsDesktop() const override { return true; }
};

}  // namespace Rustwind

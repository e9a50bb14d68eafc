#pragma once
// Keeps its object alive across scene loads; the copy a reloaded scene brings
// along removes itself.

#include "game/core/SceneSingleton.h"

namespace Rustwind {

class DontDestroy : public SceneSingleton<DontDestroy> {
  RW_COMPONENT(DontDestroy)
 protected:
  void Awake() override;
};

}  // namespace Rustwind

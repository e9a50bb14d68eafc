#pragma once
// Where the player hears from: the sound listener follows this object's
// transform. With several enabled, the most recently enabled one hears.

#include "engine/core/Component.h"

namespace Engine {

class AudioListener final : public Component {
  RW_COMPONENT(AudioListener)
 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace Engine

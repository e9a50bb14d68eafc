#pragma once
// Clips everything below it (drawing and pointer hits) to its rectangle.

#include "engine/core/Component.h"

namespace Engine::UI {

class RectMask final : public Component {
  RW_COMPONENT(RectMask)
};

}  // namespace Engine::UI

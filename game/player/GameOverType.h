#pragma once

#include <cstdint>

#include "engine/core/TypeInfo.h"

namespace Rustwind {

// Why the player died.
enum class GameOverType : int32_t {
  Food = 0,    ///< hunger
  Killed = 1,  ///< wounds
};
RW_ENUM_NAMES(GameOverType, Food, Killed)

}  // namespace Rustwind

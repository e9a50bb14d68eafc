#pragma once
// Which set of wheel colliders a setting acts on.

#include <cstdint>

#include "engine/core/TypeInfo.h"

namespace Rustwind {

enum class WheelType : int32_t {
  Front = 0,
  Rear = 1,
  Full = 2,  ///< every installed wheel
};
RW_ENUM_NAMES(WheelType, Front, Rear, Full)

}  // namespace Rustwind

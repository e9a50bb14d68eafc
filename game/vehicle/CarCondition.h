#pragma once
// The functional parts a car can hold. The numbers are stored in content and must stay.

#include <cstdint>

#include "engine/core/TypeInfo.h"

namespace Rustwind {

enum class CarCondition : int32_t {
  Engine = 0,
  WheelFrontLeft = 1,
  WheelBackRight = 2,
  WheelBackLeft = 3,
  WheelFrontRight = 4,
  FrontLight1 = 5,
  FrontLight2 = 6,
};
RW_ENUM_NAMES(CarCondition, Engine, WheelFrontLeft, WheelBackRight, WheelBackLeft, WheelFrontRight, FrontLight1,
              FrontLight2)

}  // namespace Rustwind

#pragma once
// The steps of the build-the-car tutorial, in the order a new player meets them.

#include <cstdint>

#include "engine/core/TypeInfo.h"

namespace Rustwind::Tutorial {

enum class TutorialStep : int32_t { Wheels = 0, Doors = 1, Engine = 2, Fuel = 3, Completed = 4 };
RW_ENUM_NAMES(TutorialStep, Wheels, Doors, Engine, Fuel, Completed)

}  // namespace Rustwind::Tutorial

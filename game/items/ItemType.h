#pragma once
// What an item does when used.

#include <cstdint>

#include "engine/core/Engine.h"

namespace Rustwind {

enum class ItemType : int32_t {
  None = 0,
  Weapon = 1,
  Food = 2,
  Heal = 3,
};
RW_ENUM_NAMES(ItemType, None, Weapon, Food, Heal)

}  // namespace Rustwind

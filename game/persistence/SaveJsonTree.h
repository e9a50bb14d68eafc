#pragma once
// The save records as a JSON tree (ordered keys, 32-bit floats): the reference
// form of the save text, used for indented output and by the tools.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/persistence/SavesYG.h"

namespace YG {

using SaveJsonTree =
    nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

SaveJsonTree ToJsonTree(const SavesYG& save);

}  // namespace YG

// The save reader on any text: it never crashes, refuses with a reason, and
// what it accepts is JSON that writes and reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/persistence/SaveJson.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  YG::SavesYG save;
  std::string error;
  std::vector<std::string> warnings;
  if (!YG::FromJson(text, save, &error, &warnings)) {
    if (error.empty() || !(save == YG::SavesYG{})) std::abort();
    return 0;
  }
  // Accepted text is JSON to any reader; only numbers beyond a double, which
  // the save reads as fresh values, may be refused by a general reader.
  try {
    static_cast<void>(nlohmann::json::parse(text));
  } catch (const nlohmann::json::out_of_range&) {  // number overflow
  } catch (const nlohmann::json::exception&) {
    std::abort();
  }
  const std::string once = YG::ToJson(save);
  YG::SavesYG again;
  if (!YG::FromJson(once, again, &error, &warnings) || !warnings.empty() || YG::ToJson(again) != once) std::abort();
  return 0;
}

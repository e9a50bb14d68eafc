/*
 * Reads a whole asset into memory through SDL, giving nullopt when it cannot be opened or comes up
 * short.
 */
#include "engine/platform/SdlContentSource.h"

#include <SDL.h>

namespace Engine {

std::optional<std::string> SdlContentSource::Read(std::string_view assetPath) const {
  SDL_RWops* file = SDL_RWFromFile(Where(assetPath).c_str(), "rb");
  if (!file) return std::nullopt;
  std::string bytes;
  const Sint64 size = SDL_RWsize(file);
  if (size > 0) bytes.reserve(static_cast<size_t>(size));
  char buf[64 * 1024];
  size_t n = 0;
  while ((n = SDL_RWread(file, buf, 1, sizeof buf)) > 0) bytes.append(buf, n);
  SDL_RWclose(file);
  // A negative (unknown) size skips this check; an empty file passes and yields an empty string.
  if (size >= 0 && bytes.size() != static_cast<size_t>(size)) return std::nullopt;  // a short read
  return bytes;
}

}  // namespace Engine

/*
 * Decodes image bytes into four-channel pixel buffers and builds the sprites that share them.
 */
#include "engine/core/Texture.h"

#include <stb_image.h>

#include <cstring>

namespace Engine {

// Starts as transparent black. The sizes are widened before multiplying so that the product is not
// computed in int.
Texture2D::Texture2D(int width, int height)
    : width_(width), height_(height), rgba_(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0) {}

bool Texture2D::LoadImage(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return false;
  int w = 0, h = 0, channels = 0;
  // The final 4 asks for four channels whatever the file holds, so a 2 x 3 image gives 24 bytes.
  stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!data) return false;
  width_ = w;
  height_ = h;
  rgba_.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(data);
  // Reached only after a successful decode, so a changed number means the pixels were replaced.
  ++version_;
  return true;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vec2 pivot, float pixelsPerUnit,
                                       uint32_t extrude, SpriteMeshType meshType) {
  auto s = std::make_shared<Sprite>();
  s->texture = std::move(texture);
  s->rect = rect;
  s->pivot = pivot;
  s->pixelsPerUnit = pixelsPerUnit;
  s->extrude = extrude;
  s->meshType = meshType;
  return s;
}

}  // namespace Engine

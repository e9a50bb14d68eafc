#pragma once
// CPU-side images: decoded textures and sprites cut from them. The renderer
// uploads them when drawn.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

class Texture2D {
 public:
  Texture2D(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<uint8_t>& Pixels() const { return rgba_; }  // RGBA8, top row first
  // Decodes PNG or JPEG bytes into this texture, resizing it; false (and the
  // texture unchanged) when the bytes do not decode.
  bool LoadImage(const std::vector<uint8_t>& bytes);
  uint32_t Version() const { return version_; }

 private:
  int width_, height_;
  std::vector<uint8_t> rgba_;
  uint32_t version_ = 0;
};

enum class SpriteMeshType { FullRect, Tight };

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
};

struct Sprite {
  std::shared_ptr<Texture2D> texture;
  Rect rect;
  Vec2 pivot{0, 0};
  float pixelsPerUnit = 100;
  uint32_t extrude = 0;
  SpriteMeshType meshType = SpriteMeshType::Tight;

  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect, Vec2 pivot, float pixelsPerUnit,
                                        uint32_t extrude, SpriteMeshType meshType);
};

}  // namespace Engine

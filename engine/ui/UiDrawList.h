#pragma once
// What the UI hands the renderer each frame: screen-space triangles in pixels
// (origin top-left, y down), grouped by texture and clip rectangle.

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace Engine::UI {

// A CPU image the renderer uploads and keeps in step with `version`
// (font atlases, sprites). The UI owns it; id 0 means "solid white".
struct UiImage {
  uint32_t id = 0;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4
  uint32_t version = 0;
};

struct UiVertex {
  Vec2 position;  // pixels
  Vec2 uv;
  Vec4 color;     // straight alpha, 0..1
};

struct UiDrawCommand {
  const UiImage* image = nullptr;  // null: solid colour
  Vec4 clip{0, 0, 1e9f, 1e9f};     // x, y, width, height in pixels
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

struct UiDrawList {
  std::vector<UiVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<UiDrawCommand> commands;
  void Clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
  }
};

}  // namespace Engine::UI

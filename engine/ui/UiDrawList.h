#pragma once
// What the UI hands the renderer each frame: screen-space triangles in pixels
// (origin top-left, y down), grouped by texture and clip rectangle.

#include <atomic>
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

  // A process-wide unique id for a new image (never 0).
  static uint32_t NewId() {
    static std::atomic<uint32_t> next{1};
    return next++;
  }
};

struct UiVertex {
  Vec2 position;  // pixels
  Vec2 uv;
  Vec4 color;  // straight alpha, 0..1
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

  // Starts or continues the command for this image and clip; returns the
  // index of the first vertex to add.
  uint32_t Begin(const UiImage* image, const Vec4& clip) {
    if (commands.empty() || commands.back().image != image || commands.back().clip != clip)
      commands.push_back(UiDrawCommand{image, clip, static_cast<uint32_t>(indices.size()), 0});
    return static_cast<uint32_t>(vertices.size());
  }
  void AddIndex(uint32_t i) {
    indices.push_back(i);
    ++commands.back().indexCount;
  }
  // An axis-aligned quad from min to max (pixels, y down).
  void AddQuad(const UiImage* image, const Vec4& clip, Vec2 min, Vec2 max, Vec2 uv0, Vec2 uv1, const Vec4& color) {
    const uint32_t base = Begin(image, clip);
    vertices.push_back({min, uv0, color});
    vertices.push_back({{max.x, min.y}, {uv1.x, uv0.y}, color});
    vertices.push_back({max, uv1, color});
    vertices.push_back({{min.x, max.y}, {uv0.x, uv1.y}, color});
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) AddIndex(base + k);
  }
};

}  // namespace Engine::UI

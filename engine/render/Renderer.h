#pragma once
// Draws the scene into the window once per frame, after LateUpdate: the sun's
// shadow map, the sky, lit meshes batched by mesh (one instanced draw per mesh
// and sub-mesh, whatever the materials), outlines, particles, world labels,
// then the UI draw list and the developer overlays on top.
// Two stages: Prepare (CPU only, see RenderFrame.h) builds every view's
// camera-relative instance data and uniforms; the submit stage then only
// uploads and draws. A runtime service: `Runtime::Get().Service<Renderer>()`.
// Without an attached window (headless) it draws nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/render/RenderFrame.h"
#include "engine/ui/UiDrawList.h"

namespace Engine {

class Window;

struct RenderStats {
  int drawCalls = 0;  ///< GL draw calls of the last frame (all passes)
  int instances = 0;  ///< mesh instances drawn in colour passes
  int triangles = 0;
  int lights = 0;  ///< point and spot lights used
  int outlined = 0;
  int particles = 0;
};

// Pixels of one world label's text: single-channel coverage, top row first.
struct TextBitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> alpha;
};

class Renderer : public RuntimeSystem {
 public:
  static constexpr int kSystemOrder = 1000;

  Renderer();
  ~Renderer() override;

  // Starts drawing into the window, whose context must be current. False
  // (logged) when the shaders cannot be built.
  bool Attach(Window* window);
  // Frees the GL objects; call while the context is still alive.
  void Detach();
  bool IsAttached() const;

  void Render() override;

  // The CPU stage of a frame on its own, also without a window: what Render
  // would draw at this pixel size (culled, batched, camera-relative). Valid
  // until the next Prepare or Render.
  const RenderFrame& Prepare(int width, int height);

  // The UI hands its draw list for the frame's pixel size; null draws nothing.
  using OverlayProvider = std::function<const UI::UiDrawList*(int width, int height)>;
  void SetOverlayProvider(OverlayProvider provider);
  // Runs last in each frame (developer overlays).
  void SetDebugDrawHook(std::function<void()> hook);
  // Turns a world label's text into pixels (the UI's font); labels draw nothing without one.
  using TextRasterizer = std::function<TextBitmap(const std::string& text, int pixelHeight)>;
  void SetTextRasterizer(TextRasterizer rasterizer);

  void SetShadowsEnabled(bool on);
  const RenderStats& Stats() const { return stats_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  RenderStats stats_;
};

}  // namespace Engine

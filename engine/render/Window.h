#pragma once
// The game window and its OpenGL context (3.3 core on desktop, ES 3 on phones;
// `gles` asks the desktop for the phone's ES 3.0 context, with no fallback).
// Without a display SDL's offscreen driver can still give a context that
// renders and reads back: asked for with `offscreen`, or as the fallback unless
// `offscreenFallback` is off (then Open fails and NoDisplay() says why).

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace Engine {

struct WindowOptions {
  int width = 1280;
  int height = 720;
  std::string title = "Rustwind";
  bool fullscreen = false;
  bool vsync = true;
  bool hidden = false;
  bool offscreen = false;         // SDL's offscreen driver even where a display exists
  bool offscreenFallback = true;  // without a display, the offscreen driver (logged) instead of failing
  bool gles = false;              // an OpenGL ES 3.0 context as on a phone; Open fails without one
};

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens the window and makes its context current; false (logged) on failure.
  bool Open(const WindowOptions& options);
  void Close();
  bool IsOpen() const { return window_ != nullptr; }

  void SwapBuffers();

  // The system clipboard; false when there is no display to hold it.
  static bool SetClipboardText(const std::string& text);
  void SetVsync(bool on);
  void ToggleFullscreen();
  bool IsFullscreen() const { return fullscreen_; }
  // Drawable size in pixels.
  int Width() const;
  int Height() const;
  // The video driver in use ("x11", "offscreen", ...).
  std::string DriverName() const;
  // The context is OpenGL ES (asked for, or the fallback where desktop 3.3 core is missing).
  bool IsGles() const { return gles_; }
  // The last Open failed because there is no display (and no offscreen
  // fallback was allowed); the caller tells the user what to do instead.
  bool NoDisplay() const { return noDisplay_; }
  const std::string& NoDisplayReason() const { return noDisplayReason_; }

  // Bottom-up rows of the back buffer, RGBA8, turned top-down.
  std::vector<uint8_t> ReadPixels() const;

  SDL_Window* Handle() const { return window_; }
  void* GlContext() const { return context_; }

 private:
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool fullscreen_ = false;
  bool gles_ = false;
  bool ownsVideo_ = false;
  bool noDisplay_ = false;
  std::string noDisplayReason_;
  std::string glVersion_;  // GL_VERSION and GL_SHADING_LANGUAGE_VERSION, as logged by Open
  std::string glslVersion_;
};

// Writes RGBA8 pixels (top row first) as a PNG; false on failure.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace Engine

#include "engine/render/Window.h"

#include <SDL.h>
#include "engine/render/GlApi.h"
#include <stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

#include "engine/core/Log.h"

namespace Engine {

namespace {

// Video drivers that show nothing on a screen.
bool IsUnseenDriver(const char* driver) {
  // The driver name is null while video is not running, so it is tested before the comparison.
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

std::string GlString(GLenum name) {
  const auto* s = reinterpret_cast<const char*>(glGetString(name));
  return s ? s : "";
}

// Keeps the back buffer from converting what the shaders write (display
// values) and logs its format. Desktop GL converts to sRGB only while
// GL_FRAMEBUFFER_SRGB is on (off by default); GL ES whenever the buffer is
// sRGB, unless the driver lets that be switched off.
void CheckBackBuffer(bool gles) {
  int depth = 0, stencil = 0;
  SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
  SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
  GLint encoding = GL_LINEAR;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, gles ? GL_BACK : GL_BACK_LEFT,
                                        GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING, &encoding);
  for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
  }
  bool srgbWrites = encoding == GL_SRGB && (gles || glIsEnabled(GL_FRAMEBUFFER_SRGB));
  if (srgbWrites && (!gles || epoxy_has_gl_extension("GL_EXT_sRGB_write_control"))) {
    glDisable(GL_FRAMEBUFFER_SRGB);  // the same enum as GL_FRAMEBUFFER_SRGB_EXT
    srgbWrites = false;
  }
  if (srgbWrites) Log::Warning("[Window] the back buffer converts to sRGB: colours come out brighter than designed");
  Log::Info("[Window] back buffer: {} writes, depth {} bits, stencil {} bits", srgbWrites ? "sRGB" : "linear", depth,
            stencil);
}

}  // namespace

Window::~Window() { Close(); }

bool Window::Open(const WindowOptions& o) {
  if (window_) return true;
  noDisplay_ = false;
  noDisplayReason_.clear();
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (o.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // A driver named by the caller or by $SDL_VIDEODRIVER is taken whatever it is.
    const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool driverAsked = named && *named;
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!started && driverAsked) {
      Log::Error("[Window] cannot start the {} video driver: {}", named, SDL_GetError());
      return false;
    }
    // No display: SDL fails to start, or (newer versions) picks an unseen driver by itself.
    if (!started || (!driverAsked && IsUnseenDriver(SDL_GetCurrentVideoDriver()))) {
      const std::string why = started
                                  ? std::string("only SDL's ") + SDL_GetCurrentVideoDriver() + " video driver started"
                                  : std::string(SDL_GetError());
      if (!o.offscreenFallback) {
        if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        noDisplay_ = true;
        noDisplayReason_ = why;
        return false;
      }
      // The offscreen driver still gives a GL context that renders and reads back.
      Log::Info("[Window] no display ({}): rendering offscreen", why);
      if (!started) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
          Log::Error("[Window] cannot start video: {}", SDL_GetError());
          return false;
        }
      }
    }
    ownsVideo_ = true;
  }
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  struct Attempt {
    int profile, major, minor;
  };
  // Desktop GL 3.3 core, else ES 3.0; asked for ES, only ES: a desktop context
  // would hide what the phone's GL lacks. A phone asks for ES 3.0 first: that
  // is what its drivers are made for, desktop GL (where offered) the fallback.
#ifdef __ANDROID__
  const Attempt desktop[] = {{SDL_GL_CONTEXT_PROFILE_ES, 3, 0}, {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3}};
#else
  const Attempt desktop[] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3}, {SDL_GL_CONTEXT_PROFILE_ES, 3, 0}};
#endif
  const Attempt es[] = {{SDL_GL_CONTEXT_PROFILE_ES, 3, 0}};
  const std::span<const Attempt> attempts = o.gles ? std::span<const Attempt>(es) : std::span<const Attempt>(desktop);
  // Mesa hands out the newest ES it has (3.2) for a 3.0 request; capped at 3.0,
  // a call or shader feature newer than the phone's baseline fails here too.
  // Other drivers ignore the variable; one already set is left as it is.
  if (o.gles) setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 0);
  for (const Attempt& a : attempts) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    window_ =
        SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!window_) continue;
    context_ = SDL_GL_CreateContext(window_);
    if (context_) break;
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  if (!window_) {
    Log::Error("[Window] cannot create an OpenGL {}window: {}", o.gles ? "ES 3.0 " : "", SDL_GetError());
    Close();
    return false;
  }
  fullscreen_ = o.fullscreen;
  SDL_GL_MakeCurrent(window_, context_);
  // What the context is, read from the context itself rather than from what was asked.
  glVersion_ = GlString(GL_VERSION);
  glslVersion_ = GlString(GL_SHADING_LANGUAGE_VERSION);
  int esMajor = 0;
  gles_ = std::sscanf(glVersion_.c_str(), "OpenGL ES %d.", &esMajor) == 1;
  if (o.gles && (!gles_ || esMajor < 3)) {
    Log::Error("[Window] asked for OpenGL ES 3.0 but got {}", glVersion_.empty() ? "no GL version" : glVersion_);
    Close();
    return false;
  }
  SetVsync(o.vsync);
  Log::Info("[Window] {}x{} on {} ({})", Width(), Height(), DriverName(), GlString(GL_RENDERER));
  Log::Info("[Window] GL version: {}; GLSL: {}", glVersion_, glslVersion_);
  CheckBackBuffer(gles_);
  return true;
}

void Window::Close() {
  gles_ = false;
  glVersion_.clear();
  glslVersion_.clear();
  if (context_) SDL_GL_DeleteContext(context_);
  context_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  ownsVideo_ = false;
}

bool Window::SetClipboardText(const std::string& text) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  return SDL_SetClipboardText(text.c_str()) == 0;
}

void Window::SwapBuffers() {
  if (window_) SDL_GL_SwapWindow(window_);
}

void Window::SetVsync(bool on) {
  if (!window_) return;
  // Adaptive vsync first, plain vsync when the driver has none.
  if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
  // Reached when vsync is turned off or the driver refused the adaptive mode.
  SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void Window::ToggleFullscreen() {
  if (!window_) return;
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

// Counts pixels, not window units: on a high-DPI screen a window 1280 units wide may be 2560
// pixels wide.
int Window::Width() const {
  int w = 0, h = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int Window::Height() const {
  int w = 0, h = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

std::string Window::DriverName() const {
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "";
}

// Needs the context current, and must run before SwapBuffers, since the back buffer's content is
// undefined after a swap. It leaves framebuffer 0 bound and the pack alignment at 1.
std::vector<uint8_t> Window::ReadPixels() const {
  const int w = Width(), h = Height();
  std::vector<uint8_t> rows(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  // A closed window has size zero, so this returns before any GL call.
  if (rows.empty()) return rows;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  std::vector<uint8_t> out(rows.size());
  const size_t stride = static_cast<size_t>(w) * 4;
  // GL returns the bottom row first: with 720 rows, output row 0 is copied from row 719.
  for (int y = 0; y < h; ++y)
    std::memcpy(out.data() + static_cast<size_t>(y) * stride, rows.data() + static_cast<size_t>(h - 1 - y) * stride,
                stride);
  return out;
}

// The size check keeps the encoder from reading past the buffer; 1280x720 needs 3,686,400 bytes.
// Extra bytes at the end are ignored.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    return false;
  return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace Engine

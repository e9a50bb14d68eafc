#pragma once
// Developer overlays drawn with Dear ImGui over the game: the console window
// and the scene inspector (objects, components and their serialised fields,
// editable). Toggled with the backquote key; hidden otherwise and then takes
// no input.

#include <memory>

union SDL_Event;

namespace Engine {

class Window;

class DevOverlay {
 public:
  DevOverlay();
  ~DevOverlay();

  // Sets up ImGui on the window's context; false when it cannot.
  bool Init(Window* window);
  void Shutdown();

  // Feeds an event; true when the overlay keeps it (the game should not see it).
  bool ProcessEvent(const SDL_Event& event);
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  void Toggle() { visible_ = !visible_; }

  // Draws the overlay when visible; the renderer's debug hook.
  void Draw();

 private:
  struct State;
  std::unique_ptr<State> state_;
  Window* window_ = nullptr;
  bool visible_ = false;
};

}  // namespace Engine

#pragma once
// The showcase's screen UI (a panel with rich text, a button and a slider) and
// the glue that lets the renderer draw the UI and world labels with the UI's font.

#include "engine/core/Math.h"

namespace Engine {
class GameObject;
class Renderer;
class Scene;
namespace UI {
class RectTransform;
}
}  // namespace Engine

namespace App {

// A rectangle anchored at the parent's top-left corner, y measured downward
// (the HUD benchmark builds its panels with it too).
Engine::UI::RectTransform* TopLeftRect(const char* name, Engine::GameObject* parent, Engine::Vec2 pos,
                                       Engine::Vec2 size);
// Adds the showcase panel to the loading scene.
void BuildShowcaseUi(Engine::Scene& scene);
// Hands the renderer the UI's draw list, world projection and label text.
void ConnectUiToRenderer(Engine::Renderer& renderer);

}  // namespace App

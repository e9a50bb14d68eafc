#pragma once
// The showcase's screen UI (a panel with rich text, a button and a slider) and
// the glue that lets the renderer draw the UI and world labels with the UI's font.

namespace Engine {
class Renderer;
class Scene;
}  // namespace Engine

namespace App {

// Adds the showcase panel to the loading scene.
void BuildShowcaseUi(Engine::Scene& scene);
// Hands the renderer the UI's draw list, world projection and label text.
void ConnectUiToRenderer(Engine::Renderer& renderer);

}  // namespace App

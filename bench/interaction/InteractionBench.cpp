// The interaction manager's frame — the aiming ray, the handler lookup and the
// prompt — with 200 interactables in view. Budget: 50 us a frame.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/interaction/ClickableBase.h"
#include "game/interaction/HoldableObject.h"
#include "game/interaction/HoldingInteraction.h"
#include "game/interaction/InteractionHandlers.h"
#include "game/interaction/InteractionInfoManager.h"
#include "game/interaction/InteractionManager.h"
#include "game/localization/LocalizationManager.h"

using namespace Engine;
using namespace Rustwind;

namespace {

// Times the per-frame work of the interaction system while a camera sweeps over a wall of objects.
// The setup builds the localized words, the camera, the wall, a world-space prompt widget and a
// root object that holds the manager, the prompt and the handlers, then runs one tick. Each timed
// pass turns the camera, updates the manager and then the prompt, and counts the frames in which
// the manager found something.
class Switch : public ClickableBase {
  RW_COMPONENT(Switch)
 public:
  void OnClick() override {}
  static void Reflect(FieldList<Switch>& f) { ReflectBase(f); }
};

// The manager's and the prompt's frame steps, callable on their own.
class BenchManager : public InteractionManager {
  RW_COMPONENT(BenchManager)
 public:
  void Frame() { Update(); }
};
class BenchPrompt : public InteractionInfoManager {
  RW_COMPONENT(BenchPrompt)
 public:
  void Frame() { Update(); }
};

void BM_InteractionFrame200(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Runtime rt;
  Camera::SetScreenSize(1280, 720);
  auto words = std::make_shared<LangContainer>();
  words->_localizationWords = {{"interact", "Действие", "Interact", "", ""},
                               {"ignition", "Зажигание", "Start the engine", "", ""},
                               {"pickup", "Подобрать", "Pick up", "", ""},
                               {"crate", "Ящик", "Crate", "", ""}};
  GameObject* loc = GameObject::Create("Localization");
  loc->SetActive(false);
  auto* lm = loc->AddComponent<LocalizationManager>();
  lm->SetContainer(words);
  loc->SetActive(true);
  lm->UpdateLanguage(Language::English);

  GameObject* cam = GameObject::Create("Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<Camera>();

  // 200 interactables on a 20 x 10 wall 8 m ahead: clickables, and holdables with bodies.
  for (int i = 0; i < 200; ++i) {
    GameObject* go = GameObject::Create(i % 2 ? "crate" : "switch");
    go->SetActive(false);
    // Integer division makes i / 20 the row, and i % 20 is the column. Object 0 lands at (-7.6,
    // -3.6, 8) and object 199 at (7.6, 3.6, 8); the 0.8 spacing leaves 0.2 m between boxes 0.6
    // wide.
    go->GetTransform()->SetPosition(Vec3((i % 20 - 9.5f) * 0.8f, (i / 20 - 4.5f) * 0.8f, 8));
    go->AddComponent<BoxCollider>()->SetSize(Vec3(0.6f));
    if (i % 2) {
      // Without gravity the bodies stay in the wall during the tick that runs before the loop.
      go->AddComponent<Rigidbody>()->SetUseGravity(false);
      go->AddComponent<HoldableObject>();
    } else {
      go->AddComponent<Switch>()->SetHintText("ignition");
    }
    go->SetActive(true);
  }

  GameObject* ui = GameObject::Create("Prompt");
  ui->SetActive(false);
  ui->AddComponent<UI::Canvas>()->renderMode = UI::Canvas::RenderMode::WorldSpace;
  ui->AddComponent<UI::CanvasGroup>();
  ui->AddComponent<UI::Text>();
  auto* widget = ui->AddComponent<InteractInfo>();
  ui->SetActive(true);

  GameObject* root = GameObject::Create("Interaction");
  root->SetActive(false);
  root->AddComponent<HoldingInteraction>();
  auto* prompt = root->AddComponent<BenchPrompt>();
  prompt->SetWidget(widget);
  root->AddComponent<ClickableHandler>();
  root->AddComponent<DraggableHandler>();
  root->AddComponent<SimpleHoldHandler>();
  root->AddComponent<HintIntegration>();
  auto* manager = root->AddComponent<BenchManager>();
  root->SetActive(true);
  rt.Tick(0.02f);
  // The loop itself only turns the camera and steps no physics, so the colliders are synced once,
  // ahead of the first ray.
  Physics::SyncTransforms();

  // The view sweeps across the wall: every frame aims at another object (or a gap).
  Transform* view = cam->GetTransform();
  int frame = 0;
  int found = 0;
  for (auto _ : state) {
    // Frame 0 gives -45 degrees, frame 48 gives 0 and frame 96 gives 45, then the sweep restarts.
    // Pitch goes from -20 to 20 over 31 frames; 97 and 31 share no factor, so a pair of angles
    // repeats only after 3,007 frames.
    const float yaw = ((frame % 97) / 96.0f - 0.5f) * 90.0f;
    const float pitch = ((frame % 31) / 30.0f - 0.5f) * 40.0f;
    view->SetRotation(Math::Euler(pitch, yaw, 0));
    manager->Frame();
    prompt->Frame();
    found += manager->IsFoundAny();
    ++frame;
  }
  // The max keeps the divisor at 1 or more even if no frame ran.
  state.counters["aimed_share"] = static_cast<double>(found) / std::max(frame, 1);
  state.SetLabel("200 interactables; ray, handler lookup, prompt");
}
BENCHMARK(BM_InteractionFrame200)->Unit(benchmark::kMicrosecond);

}  // namespace

#pragma once
// A small interaction scene built in code: a camera at the origin looking
// along +z, the manager with the four handlers, the holding physics and the
// prompt widget, and the English word table. Input is handed to the manager
// directly, one record a frame.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/interaction/ClickableBase.h"
#include "game/interaction/DraggableBase.h"
#include "game/interaction/HoldableObject.h"
#include "game/interaction/HoldingInteraction.h"
#include "game/interaction/InteractionHandlers.h"
#include "game/interaction/InteractionInfoManager.h"
#include "game/interaction/InteractionManager.h"
#include "game/localization/LocalizationManager.h"
#include "tests/support/Recorder.h"

namespace InteractionTests {

using namespace Engine;
using namespace Rustwind;

inline constexpr float kDt = 0.02f;  // one physics step per frame

// A clickable that counts its clicks.
class CountingClickable : public ClickableBase {
  RW_COMPONENT(CountingClickable)
 public:
  int clicks = 0;
  void OnClick() override { ++clicks; }
  static void Reflect(FieldList<CountingClickable>& f) { ReflectBase(f); }
};

struct InteractionWorld {
  TestSupport::World w;
  Camera* camera = nullptr;
  InteractionManager* manager = nullptr;
  HoldingInteraction* holding = nullptr;
  InteractionInfoManager* prompt = nullptr;
  InteractInfo* widget = nullptr;
  UI::Text* label = nullptr;
  CircleFill* fill = nullptr;
  UI::CanvasGroup* group = nullptr;
  InputState input;  // handed to the manager before every frame
  LogCapture log;

  const IVec2 screenBefore = Camera::ScreenSize();  // a process-wide setting, given back at the end

  InteractionWorld() {
    Time::SetFixedDeltaTime(kDt);
    Camera::SetScreenSize(800, 600);
    input.PrimaryPointer.ScreenPosition = Vec2(400, 300);

    GameObject* words = w.Make("Localization");
    words->AddComponent<LocalizationManager>()->UpdateLanguage(Language::English);

    GameObject* cam = w.Make("Camera");
    cam->SetTag("MainCamera");
    camera = cam->AddComponent<Camera>();

    GameObject* ui = w.Make("Prompt");
    ui->SetActive(false);
    ui->AddComponent<UI::Canvas>()->renderMode = UI::Canvas::RenderMode::WorldSpace;
    group = ui->AddComponent<UI::CanvasGroup>();
    group->SetAlpha(0);
    label = ui->AddComponent<UI::Text>();
    GameObject* scaled = w.Make("UI", ui);
    GameObject* circle = w.Make("Progress", scaled);
    GameObject* disc = w.Make("Fill", circle);
    fill = circle->AddComponent<CircleFill>();
    SetRef(fill, "_fill", disc->GetTransform());
    circle->SetActive(false);
    widget = ui->AddComponent<InteractInfo>();
    SetRef(widget, "_ui", scaled->GetTransform());
    SetRef(widget, "_fill", fill);

    GameObject* root = w.Make("Interaction");
    root->SetActive(false);
    holding = root->AddComponent<HoldingInteraction>();
    prompt = root->AddComponent<InteractionInfoManager>();
    prompt->SetWidget(widget);
    GameObject* handlers = w.Make("Handlers", root);
    handlers->AddComponent<ClickableHandler>();
    handlers->AddComponent<DraggableHandler>();
    handlers->AddComponent<SimpleHoldHandler>();
    handlers->AddComponent<HintIntegration>();
    manager = root->AddComponent<InteractionManager>();
    ui->SetActive(true);
    root->SetActive(true);
  }

  ~InteractionWorld() { Camera::SetScreenSize(screenBefore.x, screenBefore.y); }

  template <class T, class C>
  static void SetField(C* component, const char* field, const T& value) {
    *component->GetType().FindField(field)->template As<T>(component->GetType().FieldOwner(component)) = value;
  }
  template <class C, class T>
  static void SetRef(C* component, const char* field, T* target) {
    *component->GetType().FindField(field)->template As<Ref<T>>(component->GetType().FieldOwner(component)) = target;
  }

  // One frame with the current input record; one-frame flags are cleared after it.
  void Frame() {
    manager->SetCurrentInput(input);
    if (auto* drag = manager->GetGameObject()->GetComponentInChildren<DraggableHandler>()) drag->SetInputState(input);
    w.runtime.Tick(kDt);
    input.Interaction1 = false;
    input.PrimaryPointer.IsClicked = false;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // One frame with the pointer held (or not), the press bookkeeping kept as a source does.
  void PointerFrame(bool pressed) {
    PointerState& p = input.PrimaryPointer;
    p.IsDown = pressed && !p.IsPressed;
    p.IsUp = !pressed && p.IsPressed;
    p.IsPressed = pressed;
    p.UpdatePointer();
    Frame();
  }
  void PressF() {
    input.Interaction1 = true;
    Frame();
  }

  // A static box straight ahead of the camera, its near face at `near` metres.
  GameObject* Box(const std::string& name, float near, bool tagged = true, float depth = 1.0f) {
    GameObject* go = w.Make(name);
    go->GetTransform()->SetPosition(Vec3(0, 0, near + depth / 2));
    go->AddComponent<BoxCollider>()->SetSize(Vec3(1, 1, depth));
    if (tagged) go->SetTag(kInteractableTag);
    return go;
  }
  std::string PromptText() const { return label->GetText(); }
};

}  // namespace InteractionTests

/*
 * Sets up one complete scene per PartsWorld and drives it frame by frame. The constructor builds
 * words, ground, camera, interaction objects and car in turn; tests then add loose parts and steer
 * by moving the camera and setting the input. Each Frame hands the input to the manager, ticks the
 * runtime and clears the key, so a test controls exactly when a press is seen. The raw pointers
 * kept here refer to objects made through the one World member, and tests read results from them
 * directly.
 */
#pragma once
// A car built in code with four wheel slots and an engine slot, loose parts to
// fit, and the interaction scene that carries them: a camera looking along +z,
// the manager with the car-part handler, the holding physics and a small word
// table. The car's body is kinematic so the slots stay where they are put.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "game/interaction/CarPartHandler.h"
#include "game/interaction/HoldingInteraction.h"
#include "game/interaction/InteractionManager.h"
#include "game/localization/LangContainer.h"
#include "game/localization/LocalizationManager.h"
#include "game/platform/AnalyticsIntegration.h"
#include "game/vehicle/CarConditionsV2.h"
#include "game/vehicle/CarControllerV2.h"
#include "game/vehicle/CarPartBase.h"
#include "game/vehicle/CarPartPlacement.h"
#include "game/vehicle/CarPartsState.h"
#include "tests/support/AnalyticsLog.h"
#include "tests/support/Recorder.h"

namespace PartsTests {

using namespace Engine;
using namespace Rustwind;

// Used both as the fixed physics step and as the frame time passed to Tick, so 50 frames are one
// second of simulated time.
inline constexpr float kDt = 0.02f;
inline const Color kAccept{0.2f, 0.9f, 0.2f, 1.0f};
inline const Color kRubber{0.1f, 0.1f, 0.1f, 1.0f};
inline const Color kRim{0.8f, 0.7f, 0.6f, 1.0f};
inline const Color kGlow{1.0f, 1.0f, 0.0f, 1.0f};

// A touching part must match name, a saved part carries id in its AttachedID, and local is the
// offset from the car.
struct Slot {
  const char* name;
  const char* id;
  Vec3 local;
};
// Wheel slots stand outside the body's box so a carried wheel reaches them from the side.
inline const std::vector<Slot> kSlots = {{"WheelFL", "slot-FL", {-1.5f, -0.5f, 1.2f}},
                                         {"WheelFR", "slot-FR", {1.5f, -0.5f, 1.2f}},
                                         {"WheelRL", "slot-RL", {-1.5f, -0.5f, -1.2f}},
                                         {"WheelRR", "slot-RR", {1.5f, -0.5f, -1.2f}},
                                         {"Engine", "slot-engine", {0.0f, 0.6f, 1.0f}}};

// Members are destroyed in reverse order, so w, declared first, outlives the others. The log
// member already exists when the constructor body starts building the scene.
struct PartsWorld {
  TestSupport::World w;
  Camera* camera = nullptr;
  InteractionManager* manager = nullptr;
  CarPartHandler* handler = nullptr;
  GameObject* car = nullptr;
  CarControllerV2* controller = nullptr;
  CarConditionsV2* conditions = nullptr;
  CarPartsState* parts = nullptr;
  Rigidbody* carBody = nullptr;
  WheelCollider *fl = nullptr, *fr = nullptr, *rl = nullptr, *rr = nullptr;
  std::vector<CarPlacementV2*> slots;
  InputState input;
  LogCapture log;
  // Initialised before the constructor body changes the screen size, so the destructor can put the
  // earlier size back for later tests.
  const IVec2 screenBefore = Camera::ScreenSize();

  PartsWorld() {
    Time::SetFixedDeltaTime(kDt);
    Camera::SetScreenSize(800, 600);
    // The centre of the 800 by 600 screen, so aiming goes straight along the camera's forward
    // direction.
    input.PrimaryPointer.ScreenPosition = Vec2(400, 300);

    auto words = std::make_shared<LangContainer>();
    // Each row starts with its key, and the third field is the text that prompts show under
    // English. WheelFL is the only part with a row; tests rely on other parts having an empty name
    // in their prompt.
    words->_localizationWords = {{"pickup", "", "Pick up", "", ""},
                                 {"place", "", "Install", "", ""},
                                 {"drop", "", "Drop", "", ""},
                                 {"WheelFL", "", "Front left wheel", "", ""}};
    GameObject* loc = w.Make("Localization");
    // Kept inactive until the words are set, so the manager does not become active without them.
    loc->SetActive(false);
    auto* lm = loc->AddComponent<LocalizationManager>();
    lm->SetContainer(words);
    loc->SetActive(true);
    lm->UpdateLanguage(Language::English);

    w.Make("Analytics")->AddComponent<AnalyticsIntegration>();

    GameObject* ground = w.Make("Ground");
    ground->GetTransform()->SetPosition(Vec3(0, -0.5f, 0));
    ground->AddComponent<BoxCollider>()->SetSize(Vec3(400, 1, 400));

    GameObject* cam = w.Make("Camera");
    cam->SetTag("MainCamera");
    // The height matches MakeWheel's default position (0, 0.25, 3), so a new wheel lies straight
    // ahead at 3 m, which is also the hold distance.
    cam->GetTransform()->SetPosition(Vec3(0, 0.25f, 0));
    camera = cam->AddComponent<Camera>();

    GameObject* root = w.Make("Interaction");
    root->SetActive(false);
    root->AddComponent<HoldingInteraction>();
    GameObject* handlers = w.Make("Handlers", root);
    handler = handlers->AddComponent<CarPartHandler>();
    handler->SetAcceptColor(kAccept);
    manager = root->AddComponent<InteractionManager>();
    root->SetActive(true);

    MakeCar();
  }
  ~PartsWorld() { Camera::SetScreenSize(screenBefore.x, screenBefore.y); }

  void MakeCar() {
    car = w.Make("Car");
    // The car stays inactive until its body, wheels and slots are all in place, so its components
    // become active on a complete car.
    car->SetActive(false);
    car->GetTransform()->SetPosition(Vec3(0, 1.0f, 10));
    carBody = car->AddComponent<Rigidbody>();
    carBody->SetMass(1000);
    carBody->SetIsKinematic(true);
    car->AddComponent<BoxCollider>()->SetSize(Vec3(1.6f, 0.4f, 3.0f));
    conditions = car->AddComponent<CarConditionsV2>();
    conditions->Fuel = 30;
    parts = car->AddComponent<CarPartsState>();
    controller = car->AddComponent<CarControllerV2>();
    auto wheel = [&](const char* name, float x, float z) {
      GameObject* go = w.Make(name, car);
      go->GetTransform()->SetLocalPosition(Vec3(x, -0.3f, z));
      auto* wc = go->AddComponent<WheelCollider>();
      wc->SetRadius(0.4f);
      return wc;
    };
    // These are the driving colliders, apart from the slots of similar names: FL sits at x = -0.9,
    // while the slot WheelFL is at x = -1.5.
    fl = wheel("FL", -0.9f, 1.2f);
    fr = wheel("FR", 0.9f, 1.2f);
    rl = wheel("RL", -0.9f, -1.2f);
    rr = wheel("RR", 0.9f, -1.2f);
    controller->Wheels().FrontWheels = {fl, fr};
    controller->Wheels().RearWheels = {rl, rr};
    for (const Slot& s : kSlots) {
      GameObject* go = w.Make(s.name, car);
      go->GetTransform()->SetLocalPosition(s.local);
      // The slot's box is 0.6 wide and a part's is 0.5, so a part centred in the slot lies wholly
      // inside it.
      go->AddComponent<BoxCollider>()->SetSize(Vec3(0.6f));
      auto* slot = go->AddComponent<CarPlacementV2>();
      slot->ID = s.id;
      slots.push_back(slot);
    }
    car->SetActive(true);
  }

  CarPlacementV2* SlotNamed(std::string_view name) const {
    for (CarPlacementV2* s : slots)
      if (s->GetGameObject()->Name() == name) return s;
    return nullptr;
  }

  struct PartOptions {
    // The condition is independent of the part's name: when left out it is WheelFrontLeft, even
    // for a part called Engine.
    bool isCondition = true;
    CarCondition condition = CarCondition::WheelFrontLeft;
    std::string attachedId;
    bool prePlaced = false;
    bool gravity = true;
  };
  // A wheel-sized part with two coloured materials and an outline material.
  CarPartBase* MakePart(const std::string& name, const Vec3& position, const PartOptions& o) {
    GameObject* go = w.Make(name);
    go->SetActive(false);
    go->GetTransform()->SetPosition(position);
    auto* body = go->AddComponent<Rigidbody>();
    body->SetMass(20);
    body->SetUseGravity(o.gravity);
    go->AddComponent<BoxCollider>()->SetSize(Vec3(0.5f));
    auto* renderer = go->AddComponent<MeshRenderer>();
    renderer->AddMaterial(Material("Rubber", kRubber));
    renderer->AddMaterial(Material("Rim", kRim));
    renderer->AddMaterial(Material("Outline Glow", kGlow));
    auto* part = go->AddComponent<CarPartBase>();
    part->ID = "part-" + name;
    part->IsCondition = o.isCondition;
    part->Condition = o.condition;
    part->AttachedID = o.attachedId;
    part->PrePlaced = o.prePlaced;
    part->SetEventName("wheel");
    go->SetActive(true);
    return part;
  }
  CarPartBase* MakeWheel(const std::string& name, CarCondition condition, const Vec3& position = Vec3(0, 0.25f, 3)) {
    return MakePart(name, position, {.condition = condition});
  }

  static std::vector<Color> Colors(CarPartBase* part) {
    std::vector<Color> out;
    for (const Material& m : part->GetGameObject()->GetComponent<MeshRenderer>()->Materials()) out.push_back(m.color);
    return out;
  }

  // The input must reach the manager before the tick that is to act on it. Clearing Interaction1
  // afterwards makes a press last one frame, so Frames after PressF does not repeat the key.
  void Frame() {
    manager->SetCurrentInput(input);
    w.runtime.Tick(kDt);
    input.Interaction1 = false;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void PressF() {
    input.Interaction1 = true;
    Frame();
  }
  // Moves the camera so that the hold point (3 m ahead) is at p, and lets the carried part follow.
  void HoldAt(const Vec3& p, int frames = 80) {
    // With no rotation the camera looks along +z, so for p = (-3, 1.5, 3) it goes to (-3, 1.5, 0).
    // The camera jumps there at once; the default 80 frames give the part 1.6 s to catch up.
    camera->GetTransform()->SetPositionAndRotation(p - Vec3(0, 0, 3), Math::Identity());
    Frames(frames);
  }
  std::string Prompt(CarPartBase* part) { return handler->GetInfo(part).TextInfo; }
};

using TestSupport::AnalyticsLog;

}  // namespace PartsTests

/*
 * Brings the game up on a runtime and gives the developer console its game commands. Start makes
 * the component types known first, then registers the scenes, then the commands. The commands
 * defined here capture no scene objects: they look up the car, player or input router they need
 * when they run, so a missing one is met at that moment. Some click the car's own components,
 * while others set fields or create a helper object that then works by itself.
 */
#include "game/boot/GameBoot.h"

#include <cstdlib>
#include <limits>
#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/devtools/DevConsole.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SkySettings.h"
#include "engine/render/WorldLabel.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/HoldButton.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/ambient/AirConFanRotate.h"
#include "game/ambient/CRotationUtility.h"
#include "game/ambient/WindTurbineRotate.h"
#include "game/boot/AutoDriver.h"
#include "game/boot/SoakProbe.h"
#include "game/core/DontDestroy.h"
#include "game/input/DesktopInput.h"
#include "game/input/InputDetect.h"
#include "game/input/Joystick.h"
#include "game/input/MobileInput.h"
#include "game/input/TouchZone.h"
#include "game/input/InputManager.h"
#include "game/input/PlayerInput.h"
#include "game/interaction/CarPartHandler.h"
#include "game/interaction/ClickableBase.h"
#include "game/interaction/DraggableBase.h"
#include "game/interaction/HoldableObject.h"
#include "game/interaction/HoldingInteraction.h"
#include "game/interaction/InteractionHandlers.h"
#include "game/interaction/InteractionInfoManager.h"
#include "game/interaction/InteractionManager.h"
#include "game/interaction/ItemHandler.h"
#include "game/items/AmmoDisplay.h"
#include "game/items/AmmoItem.h"
#include "game/items/CharacterRagdoll.h"
#include "game/items/Enemy.h"
#include "game/items/FuelContainer.h"
#include "game/items/Gun.h"
#include "game/items/Item.h"
#include "game/items/Weapon.h"
#include "game/localization/LocalizationComponents.h"
#include "game/platform/PlatformComponents.h"
#include "game/player/FPSController.h"
#include "game/player/PlayerComponents.h"
#include "game/session/BodySaver.h"
#include "game/session/ConsoleGetSaveFile.h"
#include "game/session/SaveManager.h"
#include "game/session/SaveRObject.h"
#include "game/ui/GameUiComponents.h"
#include "game/vehicle/CarBrakeInteraction.h"
#include "game/vehicle/CarConditionsV2.h"
#include "game/vehicle/CarControllerV2.h"
#include "game/vehicle/CarInteractable.h"
#include "game/vehicle/CarItemContainer.h"
#include "game/vehicle/CarLightV2.h"
#include "game/vehicle/CarManager.h"
#include "game/vehicle/CarPartBase.h"
#include "game/vehicle/CarPartPlacement.h"
#include "game/tutorial/TutorialComponents.h"
#include "game/vehicle/CarPartsState.h"
#include "game/vehicle/CarStartInteraction.h"
#include "game/vehicle/PartGeneratorV2.h"
#include "game/vehicle/VehicleComponents.h"
#include "game/world/CollectionSpawner.h"
#include "game/world/ObjectSpawner.h"
#include "game/world/PropsManager.h"
#include "game/world/RObject.h"
#include "game/world/SegmentSpawner.h"

namespace Rustwind {

using namespace Engine;

// Needs no runtime: the content fuzzer calls it before it creates one. A type absent from the
// lists here may belong to one of the group functions called further down.
void GameBoot::RegisterComponents() {
  RegisterComponentTypes<Rigidbody, BoxCollider, SphereCollider, CapsuleCollider, MeshCollider, WheelCollider>();
  RegisterComponentTypes<Camera, Light, MeshFilter, MeshRenderer, Outline, ParticleEffect, WorldLabel, SkySettings>();
  RegisterComponentTypes<AudioSource, AudioListener>();
  RegisterComponentTypes<UI::Canvas, UI::CanvasScaler, UI::CanvasGroup, UI::RectTransform, UI::Image, UI::Text,
                         UI::Button, UI::HoldButton, UI::Slider, UI::EventSystem, UI::RectMask>();
  RegisterComponentTypes<DontDestroy, Segment, SegmentSpawner, CollectionSpawner, AutoDriver, SoakProbe>();
  RegisterComponentTypes<RObject, PropsManager, ObjectSpawner>();
  RegisterComponentTypes<InputManager, PlayerInput, InputDetect, DesktopInput, MobileInput, Joystick, TouchZone>();
  RegisterComponentTypes<InteractionManager, HoldingInteraction, InteractionInfoManager, InteractInfo, CircleFill,
                         ClickableHandler, DraggableHandler, SimpleHoldHandler, HintIntegration>();
  RegisterComponentTypes<ClickableToggleActive, ClickableAudio, ClickableAudioCondition, MoveDraggable, RotateDraggable,
                         HoldableObject, HintObject>();
  RegisterComponentTypes<ItemHandler, Item, Weapon, FuelContainer>();
  RegisterComponentTypes<Enemy, CharacterRagdoll>();
  RegisterComponentTypes<Gun, AmmoItem, AmmoDisplay>();
  RegisterComponentTypes<SaveManager, SaveRObject, BodySaver, SaveFallZone>();
  RegisterComponentTypes<HingeJoint, ConeTwistJoint>();
  RegisterComponentTypes<NavMeshAgent>();
  RegisterComponentTypes<Animator>();
  RegisterVehicleComponents();
  RegisterComponentTypes<CarPartBase, CarPlacementV2, CarPartsState, CarPartHandler, PartGeneratorV2>();
  RegisterComponentTypes<CarItemContainer>();
  RegisterPlayerComponents();
  RegisterPlatformComponents();
  RegisterLocalizationComponents();
  RegisterGameUiComponents();
  Tutorial::RegisterTutorialComponents();
  RegisterComponentTypes<AirConFanRotate, WindTurbineRotate, CRotationUtility>();
}

// Only the scene step reports failure. Its result is held until the commands are registered, so
// the console has them even when the scene list cannot be read.
bool GameBoot::Start(Runtime& runtime) {
  RegisterComponents();
  const bool scenes = RegisterScenes(runtime.Scenes());
  RegisterConsoleCommands(runtime.Service<DevConsole>());
  return scenes;
}


bool GameBoot::RegisterScenes(SceneManager& scenes) { return AssetDatabase::Get().RegisterScenes(scenes); }

// Scans the registered cars for the smallest straight-line distance, height included. Null means
// no car manager or no registered car, and callers must check for it. With no player the distances
// are taken from the world origin.
CarControllerV2* GameBoot::NearestCar() {
  CarManager* registry = CarManager::Instance();
  if (!registry) return nullptr;
  FPSController* player = FPSController::Instance();
  const Vec3 from = player ? player->GetTransform()->Position() : Vec3(0);
  CarControllerV2* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  for (CarControllerV2* car : registry->Controllers()) {
    const float d = glm::distance(car->GetTransform()->Position(), from);
    // The strict comparison keeps the first of equally near cars: distances of 12, 7 and 7 m give
    // the second car.
    if (d < bestDistance) {
      bestDistance = d;
      best = car;
    }
  }
  return best;
}

// Goes through the car's slots in the order the search returns them and lets each free one take
// the closest matching part, so earlier slots choose first. With two slots that match the same
// parts, lying 3 m and 5 m away, the first slot takes the 3 m part and the second, finding that
// one placed, takes the other. A null car gives 0.
int GameBoot::AssembleCar(CarControllerV2* car, float reach) {
  if (!car) return 0;
  CarPartHandler* handler = CarPartHandler::Instance();
  // The part in the player's hands is left there. Without a handler this is null, which equals no
  // part found below, so nothing is excluded.
  const CarPartBase* carried = handler ? handler->Current() : nullptr;
  const Vec3 at = car->GetTransform()->Position();
  int installed = 0;
  for (CarPlacementV2* slot : car->GetGameObject()->GetComponentsInChildren<CarPlacementV2>()) {
    if (slot->IsPlaced()) continue;
    CarPartBase* best = nullptr;
    // Starting at reach makes it the limit as well as the first value to beat. With the default 15
    // m, parts at 16, 9 and 4 m leave the one at 4 m, and a part at exactly 15 m still counts
    // because the comparison admits equality.
    float bestDistance = reach;
    for (CarPartBase* part : FindObjectsOfType<CarPartBase>()) {
      if (part->IsPlaced() || part == carried || !part->Matches(*slot)) continue;
      const float d = glm::distance(part->GetTransform()->Position(), at);
      if (d <= bestDistance) {
        bestDistance = d;
        best = part;
      }
    }
    if (!best) continue;
    // Place is not given the slot, so the slot's ID goes into the part first; swapping the two
    // lines would call Place with the old ID.
    best->AttachedID = slot->ID;
    best->Place(true);
    // Only a part that ended on this very slot is counted, so the answer is parts installed, not
    // attempts made.
    if (best->PlacedTo() == slot) ++installed;
  }
  return installed;
}

void GameBoot::RegisterConsoleCommands(DevConsole& console) {
  ConsoleGetSaveFile::Register(console);
  // Wraps an action on a car into a console handler that finds the nearest car at each call and
  // ignores the text after the command. The car is not captured, so cars may come and go between
  // calls. The name is kept as a bare pointer and must outlive the handler, as the string literals
  // below do.
  auto onNearest = [](const char* what, auto act) {
    return [what, act](std::string_view) {
      CarControllerV2* car = NearestCar();
      if (!car) {
        Log::Warning("{}: there is no car", what);
        return;
      }
      act(car);
    };
  };
  console.Register("seat", "Sit in the driver's seat of the nearest car", onNearest("seat", [](CarControllerV2* car) {
                     if (auto* seat = car->GetGameObject()->GetComponentInChildren<CarInteractable>()) seat->OnClick();
                     else Log::Warning("seat: {} has no seat", car->GetGameObject()->Name());
                   }));
  // Needs no nearest car: the seat is cleared on the input router, whichever car the player is in.
  // Without a router nothing happens.
  console.Register("unseat", "Leave the car", [](std::string_view) {
    if (PlayerInput* router = PlayerInput::Instance()) router->SetSeat(nullptr);
  });
  console.Register("ignition", "Turn the ignition switch of the nearest car",
                   onNearest("ignition", [](CarControllerV2* car) {
                     if (auto* key = car->GetGameObject()->GetComponentInChildren<CarStartInteraction>())
                       key->OnClick();
                     else Log::Warning("ignition: {} has no ignition switch", car->GetGameObject()->Name());
                   }));
  console.Register("parkbrake", "Pull or release the parking brake of the nearest car",
                   onNearest("parkbrake", [](CarControllerV2* car) {
                     if (auto* lever = car->GetGameObject()->GetComponentInChildren<CarBrakeInteraction>())
                       lever->OnClick();
                     else Log::Warning("parkbrake: {} has no parking brake", car->GetGameObject()->Name());
                   }));
  console.Register("lights", "Flip the light switch of the nearest car", onNearest("lights", [](CarControllerV2* car) {
                     // The switch is the clickable on the same object as the light component. If
                     // either is missing, control falls through to the one warning; the return
                     // keeps a successful click from reaching it.
                     if (auto* lights = car->GetGameObject()->GetComponentInChildren<CarLightV2>())
                       if (auto* lightSwitch = lights->GetGameObject()->GetComponent<ClickableBase>()) {
                         lightSwitch->Click();
                         return;
                       }
                     Log::Warning("lights: {} has no light switch", car->GetGameObject()->Name());
                   }));
  console.Register("refuel", "Fill the tank of the nearest car", onNearest("refuel", [](CarControllerV2* car) {
                     if (CarConditionsV2* c = car->Conditions()) c->Fuel = CarConditionsV2::kMaxFuel;
                   }));
  console.Register("assemble", "Install the loose parts lying by the nearest car on its free slots",
                   onNearest("assemble", [](CarControllerV2* car) {
                     Log::Info("assemble: {} parts installed on {}", AssembleCar(car), car->UniqueId());
                   }));
  console.Register("autodrive", "Hold the car in its lane at KMH (off: hand the wheel back)", [](std::string_view arg) {
    // Existing drivers go first whatever the argument, so a new speed replaces the old driver and
    // "off" needs nothing more.
    for (AutoDriver* driver : FindObjectsOfType<AutoDriver>()) Destroy(driver->GetGameObject());
    if (arg == "off") return;
    float kmh = 102;
    if (!arg.empty()) {
      const std::string text(arg);
      char* end = nullptr;
      kmh = std::strtof(text.c_str(), &end);
      // No number at the start leaves end at the first character, so "fast" is refused, as are 0
      // and negative speeds. "90" sets 90 km/h.
      if (end == text.c_str() || kmh <= 0) {
        Log::Warning("autodrive: give a speed in km/h or off, not \"{}\"", text);
        return;
      }
    }
    PlayerInput* router = PlayerInput::Instance();
    CarControllerV2* car = router ? router->CurrentCar() : nullptr;
    GameObject* go = GameObject::Create("AutoDriver");
    // Held inactive while its fields are set, so that Awake, which takes the wheel, runs with the
    // requested speed and lane in place.
    go->SetActive(false);
    auto* driver = go->AddComponent<AutoDriver>();
    driver->TargetSpeedKmh = kmh;
    // The lane is the car's z at this moment: seated in a car at z = 3.5, the driver steers back
    // to 3.5. With no car occupied, LaneZ keeps its default of 0.
    if (car) driver->LaneZ = car->GetTransform()->Position().z;
    go->SetActive(true);
  });
  console.Register("partgen", "Parts and slots of the nearest car's model: list (default), make or clear",
                   [](std::string_view arg) {
                     if (arg != "" && arg != "list" && arg != "make" && arg != "clear") {
                       Log::Warning("partgen: give list, make or clear, not \"{}\"", std::string(arg));
                       return;
                     }
                     CarControllerV2* car = NearestCar();
                     if (!car) {
                       Log::Warning("partgen: there is no car");
                       return;
                     }
                     PartGeneratorV2* generator = PartGeneratorV2::ForCar(car);
                     if (arg == "make") generator->Generate();
                     else if (arg == "clear") generator->Clear(true);
                     else
                       for (const std::string& line : generator->Plan()) Log::Info("[PartGeneratorV2] {}", line);
                   });
  console.Register("soakstats", "Log a stats line every SECONDS of game time (default 60)", [](std::string_view arg) {
    const std::string text(arg);
    const float seconds = text.empty() ? 60.0f : std::strtof(text.c_str(), nullptr);
    // Written as a negation so that NaN is refused too. Text without a number reads as 0 and is
    // refused the same way.
    if (!(seconds > 0)) {
      Log::Warning("soakstats: give an interval in seconds, not \"{}\"", text);
      return;
    }
    GameObject* go = GameObject::Create("SoakProbe");
    go->SetActive(false);
    go->AddComponent<SoakProbe>()->Interval = seconds;
    go->SetActive(true);
  });
}

}  // namespace Rustwind

#include "game/interaction/CarPartHandler.h"

#include "game/interaction/InteractionHandlers.h"
#include "game/vehicle/CarPartBase.h"

namespace Rustwind {

using namespace Engine;

CarPartBase* CarPartHandler::Current() const { return static_cast<CarPartBase*>(_carPart.Get()); }

void CarPartHandler::Begin(IInteractable* interactable) {
  auto* part = dynamic_cast<CarPartBase*>(interactable);
  _carPart = part;
  if (part && part->IsPlaced()) part->Free();  // off the car first, so it can be carried
}

bool CarPartHandler::HandleUpdate(const InputState& input) {
  CarPartBase* part = Current();
  if (!part) return true;
  if (!input.Interaction1) return false;
  if (part->IsPlacingState()) part->Place(true);
  return true;  // installed, or dropped where it is
}

void CarPartHandler::End(IInteractable*) {
  CarPartBase* part = Current();
  Rigidbody* body = part ? part->GetBody() : nullptr;
  if (!body) {
    Log::Info("MM");
  } else if (part->IsPlaced()) {
    // Still there until the end of the frame: it must not fall or be thrown meanwhile.
    body->SetIsKinematic(true);
    body->SetVelocity(Vec3(0));
    body->SetAngularVelocity(Vec3(0));
  }
  _carPart.Reset();
}

InteractableInfo CarPartHandler::GetInfo(IInteractable* interactable) {
  auto* part = dynamic_cast<CarPartBase*>(interactable);
  const std::string name = part ? TranslateWord(part->GetGameObject()->Name()) : std::string();
  // While carried, F installs the part at a matching slot and drops it anywhere else.
  const bool carried = part && part == Current();
  const char* action = carried ? (part->IsPlacingState() ? "place" : "drop") : "pickup";
  return {.ShowText = true, .TextInfo = name + "<br> " + TranslateWord(action) + ": F"};
}

}  // namespace Rustwind

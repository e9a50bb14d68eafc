#pragma once
// A fuel canister: carried like any loose object; while it touches a car's
// fuel inlet (a trigger tagged "FuelInput") it pours into the tank, plays the
// pouring sound once and shows a label with the tank and what is left.

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/ui/ITextLabel.h"
#include "game/interaction/HoldableObject.h"

namespace Rustwind {

class CarControllerV2;

class FuelContainer : public HoldableObject, public Engine::IContactListener {
  RW_COMPONENT(FuelContainer)
 public:
  static constexpr const char* kInletTag = "FuelInput";
  static constexpr const char* kEmptyEvent = "gas filled up";
  static constexpr float kEmptyBelow = 0.1f;  ///< below it the canister counts as empty

  float Fuel = 9;  ///< fuel left (fuel units)

  // The car being filled while in contact with its inlet, else null.
  CarControllerV2* Target() const;

  void OnTriggerEnter(Engine::Collider* other) override;
  void OnTriggerExit(Engine::Collider* other) override;

  static void Reflect(Engine::FieldList<FuelContainer>& f) {
    f.Add("_body", &FuelContainer::_body);
    f.Add("_onTakeEventName", &FuelContainer::_onTakeEventName);
    f.Add("_customTarget", &FuelContainer::_customTarget);
    f.Add("Fuel", &FuelContainer::Fuel);
    f.Add("_infoText", &FuelContainer::_infoText);
    f.Add("_infoObject", &FuelContainer::_infoObject);
    f.Add("_source", &FuelContainer::_source);
  }

 protected:
  void Update() override;

 private:
  void ShowInfo(bool show);

  Engine::Ref<CarControllerV2> _target;
  Engine::Ref<Engine::UI::ITextLabel> _infoText;
  Engine::Ref<Engine::GameObject> _infoObject;
  Engine::Ref<Engine::AudioSource> _source;
  bool _empty = false;  ///< the empty report has been sent
};

}  // namespace Rustwind

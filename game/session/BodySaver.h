#pragma once
// Fall guards: a physical object that has dropped below the world is lifted
// back above the same spot, at rest, about a second later.

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"

namespace Rustwind {

class BodySaver : public Engine::Component {
  RW_COMPONENT(BodySaver)
 public:
  static constexpr float kFloor = -10.0f;       ///< below this height an object counts as fallen
  static constexpr float kLiftHeight = 15.0f;   ///< where a fallen object reappears
  static constexpr float kCheckPeriod = 1.0f;   ///< seconds of game time between checks
  static constexpr const char* kSavedSuffix = "_saved";

  // Guards the body; the object's name takes the "_saved" mark and the first
  // check comes at a random moment within the second, to spread many guards.
  void Initialize(Engine::Rigidbody* body);

  static void Reflect(Engine::FieldList<BodySaver>&) {}

 protected:
  void Update() override;

 private:
  Engine::Ref<Engine::Rigidbody> _body;
  float _timer = 0.0f;
};

// Gives every rigid body of the loaded scenes that has no "_saved" mark yet a
// fall guard, once, when the zone is created.
class SaveFallZone : public Engine::Component {
  RW_COMPONENT(SaveFallZone)
 public:
  static void Reflect(Engine::FieldList<SaveFallZone>&) {}

 protected:
  void Awake() override;
};

}  // namespace Rustwind

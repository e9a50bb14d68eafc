#pragma once
// Keeps a car cheap and on its wheels. While the player is more than 25 m away
// the car's body is frozen (kinematic, out of the simulation), which also keeps
// it from falling through ground that is not streamed. A capsized car is lifted
// and turned back upright with the same heading, but only while the segment
// under it exists.

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"

namespace Rustwind {

class FPSController;
class Segment;

class CarRotationFix : public Engine::Component {
  RW_COMPONENT(CarRotationFix)
 public:
  static constexpr float kFreezeDistanceSq = 625;  ///< (m²) beyond 25 m the car is frozen

  Engine::Ref<Engine::Rigidbody> _body;
  bool _autoFixEnabled = true;  ///< recovery allowed: the segment under the car is loaded
  float _fixDuration = 0;       ///< (s) length of the rotation; at least 0.01 once a recovery starts
  float _fixUpForce = 15;       ///< upward force applied once as a recovery starts
  Engine::Ref<FPSController> _player;

  static void Reflect(Engine::FieldList<CarRotationFix>& f) {
    f.Add("_body", &CarRotationFix::_body);
    f.Add("_autoFixEnabled", &CarRotationFix::_autoFixEnabled);
    f.Add("_fixDuration", &CarRotationFix::_fixDuration);
    f.Add("_fixUpForce", &CarRotationFix::_fixUpForce);
  }

  bool IsFixing() const { return _isFixing; }
  bool AutoFixEnabled() const { return _autoFixEnabled; }
  /// Starts a recovery when one is allowed and none is running.
  void RequestFix();

  /// Freezes a car's body: at rest, kinematic, and out of the simulation (its
  /// colliders stay as scenery), so a frozen car costs nothing a step.
  static void Freeze(Engine::Rigidbody* body);
  /// Puts a frozen body back into the simulation, at rest.
  static void Thaw(Engine::Rigidbody* body);

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  Engine::IVec2 CurrentCell() const;
  void OnSegmentLoaded(Segment* segment);
  void OnSegmentUnloaded(Engine::IVec2 cell);
  Engine::Routine FixRoutine();

  bool _isFixing = false;
};

}  // namespace Rustwind

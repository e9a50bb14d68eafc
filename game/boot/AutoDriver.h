#pragma once
// A developer's driver for long unattended runs: while the player sits in a
// car it holds the car in its lane at a cruising speed. It becomes the active
// input source when created and gives the wheel back to the previous source
// when destroyed.

#include "engine/core/Engine.h"
#include "game/input/InputState.h"

namespace Rustwind {

class AutoDriver : public Engine::Component, public IInputHandler {
  RW_COMPONENT(AutoDriver)
 public:
  float TargetSpeedKmh = 102;  ///< cruising speed (km/h)
  float LaneZ = 0;             ///< world z of the lane's centre (m)

  InputState GetInput() override;

  /// Runs before the input manager asks its source for the frame's record.
  static constexpr int kExecutionOrder = -600;

  static void Reflect(Engine::FieldList<AutoDriver>& f) {
    f.Add("TargetSpeedKmh", &AutoDriver::TargetSpeedKmh);
    f.Add("LaneZ", &AutoDriver::LaneZ);
  }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void TakeWheel();
  IInputHandler* _previous = nullptr;
  Engine::Ref<Engine::Object> _previousObject;
};

}  // namespace Rustwind

#pragma once
// An air-conditioner fan: turns about its own z axis by a fixed step every
// frame, so it spins faster at a higher frame rate (a decoration, nothing reads it).

#include "engine/core/Engine.h"

class AirConFanRotate : public Engine::Component {
  RW_COMPONENT(AirConFanRotate)
 public:
  float speed = 1;  ///< degrees per frame

  static void Reflect(Engine::FieldList<AirConFanRotate>& f) { f.Add("speed", &AirConFanRotate::speed); }

 protected:
  void Update() override;
};

#pragma once
// Wind turbine blades: turn about their own x axis by a fixed step every frame,
// so the rate follows the frame rate (a decoration, nothing reads it).

#include "engine/core/Engine.h"

class WindTurbineRotate : public Engine::Component {
  RW_COMPONENT(WindTurbineRotate)
 public:
  float speed = 1;  ///< degrees per frame

  static void Reflect(Engine::FieldList<WindTurbineRotate>& f) { f.Add("speed", &WindTurbineRotate::speed); }

 protected:
  void Update() override;
};

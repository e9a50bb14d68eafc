#pragma once
// Widens the player's view with speed, on foot and in a car: fast to widen,
// slow to narrow back.

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"

namespace Rustwind {

class FPSController;

class CameraMoveFov : public Engine::Component {
  RW_COMPONENT(CameraMoveFov)
 public:
  float MoveFovOffset = 15;  ///< extra field of view at full speed (degrees)
  float CarFovOffset = 15;   ///< kept for content; the car uses MoveFovOffset as well
  float CarFov = 90;         ///< base field of view in a car (degrees)
  float DefaultFov = 60;     ///< base field of view on foot (degrees)

  // The field of view aimed for this frame (degrees).
  float TargetFov() const;
  float CurrentFov() const { return _calculatedFov; }

  static void Reflect(Engine::FieldList<CameraMoveFov>& f) {
    f.Add("MoveFovOffset", &CameraMoveFov::MoveFovOffset);
    f.Add("CarFovOffset", &CameraMoveFov::CarFovOffset);
    f.Add("CarFov", &CameraMoveFov::CarFov);
    f.Add("DefaultFov", &CameraMoveFov::DefaultFov);
    f.Add("_controller", &CameraMoveFov::_controller);
    f.Add("_camera", &CameraMoveFov::_camera);
    f.Add("_additionalCamera", &CameraMoveFov::_additionalCamera);
    f.Add("_acc", &CameraMoveFov::_acc);
    f.Add("_dec", &CameraMoveFov::_dec);
    f.Add("_carMaxSpeed", &CameraMoveFov::_carMaxSpeed);
  }

 protected:
  void Awake() override;
  void Update() override;

 private:
  // Speed as a share of full speed: the car's in a car, the body's on foot.
  float SpeedRatio() const;

  Engine::Ref<FPSController> _controller;  ///< first in parents if unset
  Engine::Ref<Engine::Camera> _camera;     ///< own camera if unset
  Engine::Ref<Engine::Camera> _additionalCamera;
  float _acc = 3;            ///< widening rate (per second)
  float _dec = 0.5f;         ///< narrowing rate (per second)
  float _carMaxSpeed = 100;  ///< car speed for the full offset (m/s)
  float _calculatedFov = 60;
};

}  // namespace Rustwind

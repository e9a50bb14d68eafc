#pragma once
// Turns a world-space label so that its front faces the camera.

#include "engine/core/Engine.h"

namespace Rustwind {

class FaceToCamera : public Engine::Component {
  RW_COMPONENT(FaceToCamera)
 public:
  static void Reflect(Engine::FieldList<FaceToCamera>&) {}

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  Engine::Ref<Engine::Transform> _camera;
};

}  // namespace Rustwind

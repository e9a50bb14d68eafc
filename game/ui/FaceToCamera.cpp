#include "game/ui/FaceToCamera.h"

#include "engine/render/Camera.h"

namespace Rustwind {

void FaceToCamera::Awake() {
  Engine::Camera* camera = Engine::Camera::Main();
  if (!camera) {
    for (Engine::Camera* c : Engine::Camera::AllCameras())
      if (c->GetGameObject()->ActiveInHierarchy()) {
        camera = c;
        break;
      }
  }
  if (camera) _camera = camera->GetTransform();
}

void FaceToCamera::LateUpdate() {
  Engine::Transform* camera = _camera.Get();
  if (!camera) return;
  Engine::Transform* self = GetTransform();
  const Engine::Vec3 forward = self->Position() - camera->Position();
  if (glm::dot(forward, forward) < 1e-12f) return;  // on the camera: no direction to face
  self->SetRotation(Engine::Math::LookRotation(forward, Engine::Math::kUp));
}

}  // namespace Rustwind

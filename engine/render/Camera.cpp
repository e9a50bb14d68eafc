/*
 * Registers enabled cameras in a shared list and converts between world space and the pixels of
 * one screen size that all cameras share. The conversions work on offsets from the camera with the
 * rotation alone, so precision holds far from the origin. AllCameras sorts a copy of the list by
 * depth, and Main picks from that order.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/RenderRegistry.h"

namespace Engine {

namespace {
IVec2 g_screen{1280, 720};
}

Camera::~Camera() { RenderList<Camera>::Remove(this); }
void Camera::OnEnable() { RenderList<Camera>::Add(this); }
void Camera::OnDisable() { RenderList<Camera>::Remove(this); }

// At least one pixel each way, so Aspect and ScreenPointToRay never divide by zero.
void Camera::SetScreenSize(int width, int height) { g_screen = IVec2(std::max(width, 1), std::max(height, 1)); }
IVec2 Camera::ScreenSize() { return g_screen; }
float Camera::Aspect() const { return static_cast<float>(g_screen.x) / static_cast<float>(g_screen.y); }

// Built from the rotation, never from `position + forward`: far from the
// origin that sum rounds to centimetres and would tilt the view.
Mat4 Camera::RotationViewMatrix() const { return glm::mat4_cast(glm::conjugate(GetTransform()->Rotation())); }

Mat4 Camera::ViewMatrix() const {
  Mat4 view = RotationViewMatrix();
  view[3] = Vec4(-(glm::mat3(view) * GetTransform()->Position()), 1.0f);
  return view;
}

Mat4 Camera::ProjectionMatrix() const {
  return glm::perspectiveLH_NO(glm::radians(std::clamp(_fieldOfView, 1.0f, 179.0f)), Aspect(), _nearClip, _farClip);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  // Subtracting first keeps the nearby offset exact however far out both are.
  const Vec4 view = RotationViewMatrix() * Vec4(world - GetTransform()->Position(), 1.0f);
  const Vec4 clip = ProjectionMatrix() * view;
  // w is zero in the camera's own plane. Points behind it keep a negative w and come out mirrored,
  // so check z > 0 before using x and y.
  const float w = std::abs(clip.w) < 1e-6f ? 1e-6f : clip.w;
  const Vec2 ndc(clip.x / w, clip.y / w);
  return Vec3((ndc.x * 0.5f + 0.5f) * static_cast<float>(g_screen.x),
              (ndc.y * 0.5f + 0.5f) * static_cast<float>(g_screen.y), view.z);
}

Ray Camera::ScreenPointToRay(const Vec2& pixel) const {
  const Vec2 ndc(pixel.x / static_cast<float>(g_screen.x) * 2.0f - 1.0f,
                 pixel.y / static_cast<float>(g_screen.y) * 2.0f - 1.0f);
  // Without the translation, the unprojected points are offsets from the camera; its position is
  // added once, and the ray starts on the near plane.
  const Mat4 inv = glm::inverse(ProjectionMatrix() * RotationViewMatrix());
  Vec4 a = inv * Vec4(ndc, -1.0f, 1.0f), b = inv * Vec4(ndc, 1.0f, 1.0f);
  a /= a.w;
  b /= b.w;
  return Ray{GetTransform()->Position() + Vec3(a), glm::normalize(Vec3(b - a))};
}

std::vector<Camera*> Camera::AllCameras() {
  std::vector<Camera*> out = RenderList<Camera>::Items();
  // Stable, so cameras of equal depth keep their list order.
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->_depth < b->_depth; });
  return out;
}

Camera* Camera::Main() {
  auto all = AllCameras();
  for (Camera* c : all)
    if (c->CompareTag("MainCamera")) return c;
  return all.empty() ? nullptr : all.front();
}

}  // namespace Engine

#pragma once
// A view into the world. Cameras draw in ascending depth; the first one clears
// to the sky, a later overlay camera clears only depth (hands, held items).
// Looks along its transform's forward axis (+Z).

#include <vector>

#include "engine/core/Component.h"

namespace Engine {

enum class CameraClear { Sky = 0, SolidColor = 1, DepthOnly = 2, Nothing = 3 };

struct Ray {
  Vec3 origin{0.0f};
  Vec3 direction{0, 0, 1};
};

class Camera : public Component {
  RW_COMPONENT(Camera)
 public:
  static void Reflect(FieldList<Camera>& f) {
    f.Add("_fieldOfView", &Camera::_fieldOfView);
    f.Add("_nearClip", &Camera::_nearClip);
    f.Add("_farClip", &Camera::_farClip);
    f.Add("_depth", &Camera::_depth);
    f.Add("_clear", &Camera::_clear);
    f.Add("_backgroundColor", &Camera::_backgroundColor);
    f.Add("_cullingMask", &Camera::_cullingMask);
  }
  ~Camera() override;

  float FieldOfView() const { return _fieldOfView; }  ///< vertical (degrees)
  void SetFieldOfView(float v) { _fieldOfView = v; }
  float NearClipPlane() const { return _nearClip; }
  void SetNearClipPlane(float v) { _nearClip = v; }
  float FarClipPlane() const { return _farClip; }
  void SetFarClipPlane(float v) { _farClip = v; }
  float Depth() const { return _depth; }
  void SetDepth(float v) { _depth = v; }
  CameraClear ClearFlags() const { return _clear; }
  void SetClearFlags(CameraClear c) { _clear = c; }
  Color BackgroundColor() const { return _backgroundColor; }
  void SetBackgroundColor(const Color& c) { _backgroundColor = c; }
  // Layers drawn (bit per object layer).
  int CullingMask() const { return _cullingMask; }
  void SetCullingMask(int m) { _cullingMask = m; }

  // Pixel size of the view; the renderer keeps it at the window's size.
  static void SetScreenSize(int width, int height);
  static IVec2 ScreenSize();
  float Aspect() const;

  Mat4 ViewMatrix() const;
  // The view's rotation alone, for camera-relative positions.
  Mat4 RotationViewMatrix() const;
  Mat4 ProjectionMatrix() const;
  // Screen point in pixels (origin bottom-left) and z = distance along the view.
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  // Ray from the camera through a pixel (origin bottom-left).
  Ray ScreenPointToRay(const Vec2& pixel) const;

  // The enabled camera tagged "MainCamera", else the enabled one of lowest depth.
  static Camera* Main();
  // Enabled cameras in drawing order.
  static std::vector<Camera*> AllCameras();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  float _fieldOfView = 60.0f;
  float _nearClip = 0.1f;
  float _farClip = 600.0f;
  float _depth = 0.0f;
  CameraClear _clear = CameraClear::Sky;
  Color _backgroundColor{0.2f, 0.3f, 0.45f, 1.0f};
  int _cullingMask = -1;
};

}  // namespace Engine

#pragma once
// Private to the physics layer: the floating origin. Bullet works in
// world - origin; the origin sits on a grid of kGrid metres, so subtracting it
// from a float world position is exact, and it follows the focus (set by the
// game, else the object tagged "MainCamera") once that is more than
// kShiftDistance away on an axis. Moving the simulation along is the world's
// job (WorldImpl::ShiftOrigin); this keeps the origin and finds the focus.

#include <LinearMath/btTransform.h>

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace Engine::PhysicsDetail {

class FloatingOrigin {
 public:
  static constexpr float kGrid = 1024.0f;
  static constexpr float kShiftDistance = 1024.0f;

  const Vec3& Value() const { return origin_; }
  uint32_t Shifts() const { return shifts_; }

  btVector3 ToLocal(const Vec3& world) const {
    const Vec3 v = world - origin_;
    return btVector3(v.x, v.y, v.z);
  }
  Vec3 ToWorld(const btVector3& local) const { return Vec3(local.x(), local.y(), local.z()) + origin_; }
  // A transform's pose in Bullet space.
  btTransform LocalPose(const Transform* t) const {
    const Vec3 p = t->Position() - origin_;
    const Quat q = t->Rotation();
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
  }

  void SetFocus(Transform* focus) { focus_.Reset(focus); }
  // The focus set by the game, else the tagged camera (searched for now and then).
  Transform* Focus();
  // Where the origin should move now that the focus is where it is; false to stay.
  bool NextOrigin(Vec3& out);
  // Takes the new origin; returns the offset that moves Bullet-space points along.
  btVector3 MoveTo(const Vec3& newOrigin);

 private:
  Vec3 origin_{0.0f};
  Ref<Transform> focus_;        // set through Physics::SetFocus
  Ref<Transform> cameraFocus_;  // found by tag when no focus is set
  int focusSearchWait_ = 0;     // steps until the next search by tag
  uint32_t shifts_ = 0;
};

}  // namespace Engine::PhysicsDetail

#pragma once
// Plain physics types shared by bodies, colliders, queries and contact reports.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace Engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

enum class ForceMode {
  Force,           ///< continuous force (N), scaled by the step and the mass
  Acceleration,    ///< continuous acceleration (m/s²), mass ignored
  Impulse,         ///< instant impulse (N·s), scaled by the mass
  VelocityChange,  ///< instant velocity change (m/s), mass ignored
};

// Whether a query sees trigger colliders. UseGlobal follows Physics::QueriesHitTriggers().
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

enum class RigidbodyInterpolation { None, Interpolate };

// Bit flags; position freezes act along world axes, rotation freezes about world axes.
enum RigidbodyConstraints : uint32_t {
  kConstraintsNone = 0,
  kFreezePositionX = 1u << 1,
  kFreezePositionY = 1u << 2,
  kFreezePositionZ = 1u << 3,
  kFreezeRotationX = 1u << 4,
  kFreezeRotationY = 1u << 5,
  kFreezeRotationZ = 1u << 6,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

struct RaycastHit {
  Vec3 point{0.0f};    ///< world hit point (m)
  Vec3 normal{0.0f};   ///< surface normal at the hit, unit length
  float distance = 0;  ///< from the ray origin (m)
  Ref<Collider> collider;
  Ref<Rigidbody> rigidbody;  ///< the body the collider belongs to, empty when static
  Ref<Transform> transform;  ///< the body's transform, or the collider's when static
};

struct ContactPoint {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};     ///< points from the other collider toward this one
  float separation = 0;  ///< negative while penetrating (m)
  Ref<Collider> thisCollider;
  Ref<Collider> otherCollider;
};

// What a collision report tells about the other side.
struct Collision {
  Ref<Collider> collider;       ///< the other collider
  Ref<Rigidbody> rigidbody;     ///< its body, empty when static
  Ref<Transform> transform;     ///< its body's transform, or its own when static
  Vec3 relativeVelocity{0.0f};  ///< other's velocity minus this side's, before the step that made contact (m/s)
  std::vector<ContactPoint> contacts;
  GameObject* Object() const;
};

// Implemented by components that want trigger and collision reports. Reports
// reach the listeners on the collider's object and on its body's object.
class IContactListener {
 public:
  virtual ~IContactListener() = default;
  virtual void OnTriggerEnter(Collider* /*other*/) {}
  virtual void OnTriggerStay(Collider* /*other*/) {}
  virtual void OnTriggerExit(Collider* /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionStay(const Collision& /*collision*/) {}
  virtual void OnCollisionExit(const Collision& /*collision*/) {}
};

// Layers 0..31; an object's layer selects which queries and pairs see its colliders.
namespace Layers {
constexpr int kDefault = 0;
constexpr int kTransparentFX = 1;
constexpr int kIgnoreRaycast = 2;
constexpr int kWater = 4;
constexpr int kUI = 5;
constexpr uint32_t kAllLayers = 0xffffffffu;
constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycast);
}  // namespace Layers

struct LayerMask {
  // "Default", "TransparentFX", "Ignore Raycast", "Water" and "UI" are built in.
  static void SetLayerName(int layer, std::string name);
  static std::string LayerToName(int layer);
  // -1 for an unknown name.
  static int NameToLayer(std::string_view name);
  // Unknown names add nothing.
  static uint32_t GetMask(std::initializer_list<std::string_view> names);
};

}  // namespace Engine

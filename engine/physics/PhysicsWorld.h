#pragma once
// The physics world: a runtime service stepped once per fixed step. Bodies,
// colliders and wheels register themselves; after each step the poses go back
// to the transforms and the trigger and collision reports are delivered.

#include <memory>

#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsTypes.h"

namespace Engine {

namespace PhysicsDetail {
struct WorldImpl;
}

class PhysicsWorld final : public RuntimeSystem {
 public:
  // After the other systems' fixed work (input is sampled elsewhere).
  static constexpr int kSystemOrder = 100;

  PhysicsWorld();
  ~PhysicsWorld() override;

  void FixedStep(float dt) override;
  void PreUpdate() override;

  // The runtime's world, or null when none was created yet.
  static PhysicsWorld* Find();
  static PhysicsWorld& Get();

  // The simulation runs in world - Origin(): a point on a 1024 m grid that
  // follows the focus (Physics::SetFocus), so it steps the same far from the
  // world origin as near it. Game code never needs it.
  Vec3 Origin() const;
  uint32_t OriginShifts() const;  ///< how often the origin moved

  PhysicsDetail::WorldImpl& Impl() { return *impl_; }

 private:
  std::unique_ptr<PhysicsDetail::WorldImpl> impl_;
};

}  // namespace Engine

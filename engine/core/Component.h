#pragma once
// Components: the behaviour attached to game objects, with the lifecycle the
// frame loop calls. Every component has an enabled flag (the Transform's is
// always on).

#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeInfo.h"

namespace Engine {

class GameObject;
class Transform;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  virtual const TypeInfo& GetType() const = 0;

  GameObject* GetGameObject() const { return gameObject_; }
  Transform* GetTransform() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on an object active in the hierarchy, and created (Awake has run).
  bool IsActiveAndEnabled() const;

  // Lookups relative to this component's object.
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;

  RoutineHandle StartRoutine(Routine routine) { return Engine::StartRoutine(this, std::move(routine)); }
  void StopRoutine(const RoutineHandle& h) { Engine::StopRoutine(h); }
  void StopAllRoutines() { Engine::StopAllRoutines(this); }

  const std::string& Tag() const;
  bool CompareTag(std::string_view tag) const;

 protected:
  // Lifecycle, called by the engine.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() { noPhase_ |= kUpdateBit; }
  virtual void LateUpdate() { noPhase_ |= kLateUpdateBit; }
  virtual void FixedUpdate() { noPhase_ |= kFixedUpdateBit; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // The object's parent changed (colliders rejoin their body).
  virtual void OnTransformParentChanged() {}

 private:
  friend class GameObject;
  friend class Runtime;
  friend class Scene;
  friend struct ObjectOps;
  friend class Transform;

  static constexpr uint8_t kUpdateBit = 1, kLateUpdateBit = 2, kFixedUpdateBit = 4;
  static constexpr uint8_t kAllPhases = kUpdateBit | kLateUpdateBit | kFixedUpdateBit;

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool started_ = false;
  bool startQueued_ = false;
  bool inDispatch_ = false;   // listed in the runtime's update list
  uint8_t noPhase_ = 0;       // phases this type does not override
  int32_t pendingSlot_ = -1;  // index in the runtime's pending list, -1 once merged
  int32_t routineCount_ = 0;
  RoutineState* routines_ = nullptr;  // first of the routines this component hosts

 public:
  // Engine internals.
  int32_t& RoutineCountInternal() { return routineCount_; }
  RoutineState*& RoutineListInternal() { return routines_; }
};

}  // namespace Engine

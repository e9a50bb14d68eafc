#pragma once
// The runtime: scenes, time, routines, the component update lists and the
// frame loop. Exactly one exists at a time (the game's, or a test's).
//
// One frame:
//  1. fixed steps while the accumulator holds one: FixedUpdate, systems' physics
//     step and contact reports, routines waiting for the physics step;
//  2. systems' input sampling; Start of new components; Update; routines waiting
//     for the frame or for time;
//  3. LateUpdate; systems' render; end-of-frame destruction; a requested scene load.

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace Engine {

class Component;
class GameObject;
class RoutineScheduler;

// A service the frame loop drives (physics, input, audio, rendering).
class RuntimeSystem {
 public:
  virtual ~RuntimeSystem() = default;
  // After FixedUpdate of all components, once per fixed step.
  virtual void FixedStep(float /*dt*/) {}
  // Before Update (input sampling).
  virtual void PreUpdate() {}
  // After LateUpdate (interpolation, audio listener, drawing).
  virtual void Render() {}
  // After end-of-frame destruction.
  virtual void EndFrame() {}
};

class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  static Runtime& Get();
  static bool Exists();

  SceneManager& Scenes() { return *scenes_; }
  TimeState& TimeData() { return time_; }
  RoutineScheduler& Routines() { return *routines_; }

  // The runtime's one instance of a service (physics world, input, audio,
  // renderer), created on first use and destroyed after the scenes. A type may
  // give its system order as `static constexpr int kSystemOrder`.
  template <class T>
  T& Service() {
    if (T* s = FindService<T>()) return *s;
    auto owned = std::make_unique<T>();
    T* raw = owned.get();
    services_.emplace_back(typeid(T), std::move(owned));
    if constexpr (requires { T::kSystemOrder; }) AddSystem(raw, T::kSystemOrder);
    else AddSystem(raw, 0);
    return *raw;
  }
  template <class T>
  T* FindService() const {
    for (auto& [type, s] : services_)
      if (type == std::type_index(typeid(T))) return static_cast<T*>(s.get());
    return nullptr;
  }

  // Systems run in ascending order; the runtime does not own them.
  void AddSystem(RuntimeSystem* system, int order = 0);
  void RemoveSystem(RuntimeSystem* system);

  // Runs one frame of the given real duration (seconds).
  void Tick(float realDeltaTime);
  bool InFrame() const { return inFrame_; }

  // Engine internals, used by GameObject and the destruction rules.
  void RegisterEnabled(Component* c);
  void UnregisterEnabled(Component* c);
  void QueueDestroy(Object* object);
  void FlushDestroyQueue();
  // Enabled components still walked each frame (those overriding no phase leave once known).
  size_t LiveComponentCount() const { return dispatch_.size() + pending_.size() - dispatchHoles_ - pendingHoles_; }

 private:
  friend class Time;
  struct Entry {
    int order;
    int32_t id;
    Component* component;
  };
  void MergePending();
  void RunStarts();
  template <class Fn>
  void Dispatch(uint8_t bit, Fn&& call);
  template <class Fn>
  void ForEachSystem(Fn&& call);

  std::unique_ptr<SceneManager> scenes_;
  std::unique_ptr<RoutineScheduler> routines_;
  TimeState time_;
  std::vector<std::pair<int, RuntimeSystem*>> systems_;
  std::vector<std::pair<int, RuntimeSystem*>> systemsScratch_;
  std::vector<std::pair<std::type_index, std::unique_ptr<RuntimeSystem>>> services_;
  std::vector<Entry> dispatch_;  // sorted by (order, id); removed entries are null
  std::vector<Entry> pending_;   // enabled since the last merge; removed entries are null
  std::vector<Entry> mergeScratch_;
  // Components waiting for Start, by handle: one destroyed meanwhile reads as
  // empty, one disabled meanwhile has startQueued_ cleared, so neither needs a search.
  std::vector<std::shared_ptr<ObjectHandle>> startQueue_;
  std::vector<std::shared_ptr<ObjectHandle>> startBatch_;
  std::vector<std::shared_ptr<ObjectHandle>> destroyQueue_;
  size_t dispatchHoles_ = 0;
  size_t pendingHoles_ = 0;
  size_t deadStarts_ = 0;  // start-queue entries disabled or destroyed since the queue was last taken
  bool inFrame_ = false;
  double startWall_ = 0;
};

}  // namespace Engine

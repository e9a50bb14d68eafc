#pragma once
// Fills its segment's area with loot. Shortly after it starts it draws a
// random number of objects from its weighted collections, places them at
// random points of its box (kept apart, capped per kind) and owns them: they
// are destroyed with the spawner, wherever they have been carried. The
// restore of a saved segment marks it loaded so it does not generate again.
// A spawner that wakes while a saved session is being continued (the game
// scene's own spawners do, before the restore clears the flag) stays idle
// too, unless told to ignore the save: what it made last time was saved and
// comes back through the restore, so a fresh batch would pile up beside it.

#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "game/world/RCollection.h"

namespace Rustwind {

/// One row of a spawner's draw table (built at run time).
struct SpawnableObject {
  Engine::Ref<Engine::GameObject> ObjectTemplate;  ///< the object to copy
  float Probability = 0;                           ///< collection weight × object weight
  int MaxCount = 0;                                ///< min(collection MaxObjects, object MaxCount)
  int CurrentCount = 0;                            ///< copies made so far by this spawner

  static void Reflect(Engine::FieldList<SpawnableObject>& f) {
    f.Add("ObjectTemplate", &SpawnableObject::ObjectTemplate);
    f.Add("Probability", &SpawnableObject::Probability);
    f.Add("MaxCount", &SpawnableObject::MaxCount);
    f.Add("CurrentCount", &SpawnableObject::CurrentCount);
  }
};

class CollectionSpawner : public Engine::Component {
  RW_COMPONENT(CollectionSpawner)
 public:
  static constexpr float kGenerateDelay = 0.1f;  ///< game seconds from Start to the generation (s)
  static constexpr int kMaxRejections = 100;     ///< overlap rejections per generation before overlap is ignored

  /// Whether the game scene is being entered to continue a saved session; the
  /// save manager installs the answer. Unset reads as a new game.
  static inline std::function<bool()> SessionContinuing;

  std::vector<const RCollection*> Collections;
  int MinObjects = 1;                          ///< fewest draws
  int MaxObjects = 3;                          ///< most draws (inclusive)
  Engine::Ref<Engine::BoxCollider> SpawnArea;  ///< the box collider on this object, taken at creation
  bool AvoidOverlap = true;
  float OverlapRadius = 0.5f;  ///< no two copies nearer than this (m), until the rejection limit

  std::vector<SpawnableObject> spawnableObjects;  ///< the prepared draw table
  float totalProbability = 0;                     ///< its weight sum

  bool IsLoaded = false;           ///< a loaded spawner never generates
  bool _ignoreSaveSystem = false;  ///< generate even while a saved session is continued

  static void Reflect(Engine::FieldList<CollectionSpawner>& f) {
    f.Add("Collections", &CollectionSpawner::Collections);
    f.Add("MinObjects", &CollectionSpawner::MinObjects);
    f.Add("MaxObjects", &CollectionSpawner::MaxObjects);
    f.Add("AvoidOverlap", &CollectionSpawner::AvoidOverlap);
    f.Add("OverlapRadius", &CollectionSpawner::OverlapRadius);
    f.Add("spawnableObjects", &CollectionSpawner::spawnableObjects);
    f.Add("totalProbability", &CollectionSpawner::totalProbability);
    f.Add("_ignoreSaveSystem", &CollectionSpawner::_ignoreSaveSystem);
  }

  /// Draws and places the loot (once by itself; also an authoring button).
  void Generate();
  /// Rebuilds the draw table from the collections.
  void PrepareSpawnableObjects();
  /// Destroys what this spawner made and forgets its counts.
  void ClearSpawnedObjects();

  /// An entry drawn by weight, or null when the draw runs past the end.
  SpawnableObject* SelectObjectByProbability();
  /// True when a copy made here lies nearer than radius to position.
  bool IsOverlapping(const Engine::Vec3& position, float radius) const;

  /// Lets an object it made go: it is no longer destroyed with the spawner (loot
  /// stowed in a car's cargo rides on when its segment is released).
  void Forget(const Engine::GameObject* object);
  /// Forget on every spawner: the object now belongs to the player's car.
  static void ForgetEverywhere(const Engine::GameObject* object);
  /// Takes an object in as if it had made it: destroyed with this spawner
  /// (what a continue makes again lying in this spawner's segment).
  void Adopt(Engine::GameObject* object);

  /// Everything this spawner made, in creation order (destroyed ones read empty).
  const std::vector<Engine::Ref<Engine::GameObject>>& SpawnedObjects() const { return spawnedObjects; }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  bool ShouldGenerate() const;
  static bool Continuing() { return SessionContinuing && SessionContinuing(); }

  std::vector<Engine::Ref<Engine::GameObject>> spawnedObjects;
  std::unordered_map<int32_t, int> _templateCounters;  ///< by the template's instance id
  bool _wokeInContinue = false;                        ///< created while a saved session was being continued
};

}  // namespace Rustwind

/*
 * Builds a weighted draw table from collections and, after a short delay, scatters copies of its
 * entries through a box. Awake prepares the table, Start schedules the generation, and
 * ShouldGenerate decides at the end of the delay whether it goes ahead. The copies are tracked in
 * spawnedObjects, which serves both the overlap test and the cleanup on destruction. Forget and
 * Adopt change that ownership without touching the per-template counts.
 */
#include "game/world/CollectionSpawner.h"

#include <algorithm>
#include <climits>

#include "engine/core/FrameProfile.h"
#include "game/core/DuneUtils.h"

namespace Rustwind {

using namespace Engine;

void CollectionSpawner::Awake() {
  SpawnArea = GetGameObject()->GetComponent<BoxCollider>();
  if (SpawnArea) SpawnArea->SetEnabled(false);
  // The scene's own spawners wake before the continue flag is cleared; their
  // loot of the saved session comes back through the restore.
  _wokeInContinue = Continuing();
  PrepareSpawnableObjects();
}

void CollectionSpawner::Start() {
  DuneUtils::Invoke(
      this,
      [this] {
        const FrameProfile::Scope timed(FrameProfile::Part::Streaming);
        // Tested after the delay, so IsLoaded still stops the generation if it is set between
        // Start and this moment.
        if (ShouldGenerate()) Generate();
      },
      kGenerateDelay);
}

bool CollectionSpawner::ShouldGenerate() const {
  // Comes first, so even _ignoreSaveSystem cannot make a loaded spawner generate.
  if (IsLoaded) return false;
  return _ignoreSaveSystem || !(_wokeInContinue || Continuing());
}

void CollectionSpawner::OnDestroy() {
  for (Ref<GameObject>& o : spawnedObjects)
    if (GameObject* go = o.Get()) Destroy(go);
  spawnedObjects.clear();
}

void CollectionSpawner::Forget(const GameObject* object) {
  std::erase_if(spawnedObjects, [object](const Ref<GameObject>& o) { return o.Get() == object; });
}

void CollectionSpawner::ForgetEverywhere(const GameObject* object) {
  for (CollectionSpawner* spawner : FindObjectsOfType<CollectionSpawner>()) spawner->Forget(object);
}

void CollectionSpawner::Adopt(GameObject* object) {
  if (!object) return;
  // Keeps the list free of duplicates when an object is adopted twice.
  for (const Ref<GameObject>& o : spawnedObjects)
    if (o.Get() == object) return;
  spawnedObjects.emplace_back(object);
}

void CollectionSpawner::PrepareSpawnableObjects() {
  spawnableObjects.clear();
  totalProbability = 0;
  for (const RCollection* collection : Collections) {
    if (!collection || collection->RObjects.empty()) continue;
    for (const Ref<RObject>& object : collection->RObjects) {
      // A dangling reference was reported by the content loader; it has nothing to copy.
      if (!object) continue;
      SpawnableObject entry;
      entry.ObjectTemplate = object->GetGameObject();
      entry.Probability = collection->Probability * object->Probability;
      // The tighter cap wins: a collection limit of 3 and an object limit of 5 give 3.
      entry.MaxCount = std::min(collection->MaxObjects, object->MaxCount);
      totalProbability += entry.Probability;
      spawnableObjects.push_back(std::move(entry));
    }
  }
}

void CollectionSpawner::Generate() {
  if (spawnableObjects.empty() || !SpawnArea) {
    Log::Error("No spawnable objects or SpawnArea is not assigned.");
    return;
  }
  SpawnArea->SetEnabled(true);  // a disabled collider has no bounds
  const Bounds area = SpawnArea->GetBounds();
  // Both ends included; a reversed range gives MinObjects.
  const int count = Random::Range(MinObjects, MaxObjects < INT_MAX ? MaxObjects + 1 : INT_MAX);
  int rejections = 0;
  // Counts draws, not copies: a draw that finds no entry, no template or a full cap is used up, so
  // fewer than count objects may appear.
  for (int j = 0; j < count;) {
    SpawnableObject* entry = SelectObjectByProbability();
    if (!entry) {
      ++j;
      continue;
    }
    const Vec3 lo = area.center - area.extents, hi = area.center + area.extents;
    const Vec3 position(Random::Range(lo.x, hi.x), Random::Range(lo.y, hi.y), Random::Range(lo.z, hi.z));
    // Rejections add up over the whole call. Once they pass the limit, positions are accepted
    // untested, so a crowded box cannot loop forever.
    if (rejections <= kMaxRejections && AvoidOverlap && IsOverlapping(position, OverlapRadius)) {
      ++rejections;
      continue;  // the same draw again, picked afresh
    }
    ++j;
    const GameObject* original = entry->ObjectTemplate.Get();
    if (!original) continue;
    // Entries with the same template share this count, but each compares it with its own MaxCount.
    int& made = _templateCounters[original->GetInstanceID()];
    if (made >= entry->MaxCount) continue;
    ++made;
    entry->CurrentCount = made;
    if (GameObject* copy = Instantiate(original, position, original->GetTransform()->Rotation()))
      spawnedObjects.push_back(copy);
  }
  SpawnArea->SetEnabled(false);
}

SpawnableObject* CollectionSpawner::SelectObjectByProbability() {
  float r = Random::Range(0.0f, totalProbability);
  for (SpawnableObject& entry : spawnableObjects) {
    // With weights 1 and 3, a roll of 2.5 passes the first entry, drops to 1.5 and picks the
    // second.
    if (r < entry.Probability) return &entry;
    r -= entry.Probability;
  }
  return nullptr;
}

bool CollectionSpawner::IsOverlapping(const Vec3& position, float radius) const {
  return std::any_of(spawnedObjects.begin(), spawnedObjects.end(), [&](const Ref<GameObject>& o) {
    // Measures to where the object is now, so one that was carried away no longer blocks its old
    // place.
    const GameObject* go = o.Get();
    return go && glm::distance(go->GetTransform()->Position(), position) < radius;
  });
}

void CollectionSpawner::ClearSpawnedObjects() {
  for (Ref<GameObject>& o : spawnedObjects)
    if (GameObject* go = o.Get()) Destroy(go);
  spawnedObjects.clear();
  // Without this reset, the next Generate would still count the destroyed copies against the caps.
  _templateCounters.clear();
  for (SpawnableObject& entry : spawnableObjects) entry.CurrentCount = 0;
}

}  // namespace Rustwind

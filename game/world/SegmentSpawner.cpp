#include "game/world/SegmentSpawner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/FrameProfile.h"
#include "game/vehicle/CarControllerV2.h"
#include "game/vehicle/CarManager.h"
#include "game/world/CollectionSpawner.h"
#include "game/world/SegmentNavTiles.h"

namespace Rustwind {

using namespace Engine;

void SegmentSpawner::Awake() {
  // The cell size divides world positions; a size of 0 or less from content is
  // refused rather than dividing by zero.
  if (_segmentSize <= 0) {
    Log::Error("[SegmentSpawner] _segmentSize {} is not a positive size; keeping {}", _segmentSize,
               kDefaultSegmentSize);
    _segmentSize = kDefaultSegmentSize;
  }
  for (SegmentGroup& g : _segmentGroups) {
    g.SpawnInterval = RoundDoSegmentSize(g.SpawnInterval);
    g.SpawnIntervalOffset = RoundDoSegmentSize(g.SpawnIntervalOffset);
  }
  _activeSegments.clear();
  SegmentNavTiles::Configure(*this);
}

int SegmentSpawner::RoundDoSegmentSize(int value) const {
  if (_segmentSize == 0) return value;
  // Halves go to the even neighbour (the default floating-point rounding mode).
  const float cells = std::nearbyint(static_cast<float>(value) / static_cast<float>(_segmentSize));
  return static_cast<int>(cells) * _segmentSize;
}

IVec2 SegmentSpawner::CellOf(const Vec3& p) const {
  const float size = static_cast<float>(_segmentSize);
  return {static_cast<int>(p.x / size), static_cast<int>(p.z / size)};
}

void SegmentSpawner::Update() {
  if (!_loaded || !_target) return;
  const FrameProfile::Scope timed(FrameProfile::Part::Streaming);
  UpdateSegments(CellOf(_target->Position()));
  ProcessSpawnStack();
}

void SegmentSpawner::UpdateSegments(IVec2 gridPos) {
  _positionsToCheck.clear();
  for (int i = -_preloadDistance; i <= _preloadDistance; ++i) _positionsToCheck.push_back({gridPos.x + i, gridPos.y});
  auto wanted = [this](IVec2 p) {
    return std::find(_positionsToCheck.begin(), _positionsToCheck.end(), p) != _positionsToCheck.end();
  };
  for (size_t i = 0; i < _activeSegments.size();) {
    Segment* s = _activeSegments[i].Get();
    if (s && wanted(s->GridPos)) {
      ++i;
      continue;
    }
    if (s) {
      OnSegmentUnloaded.Invoke(s->GridPos);
      SegmentNavTiles::Unloaded(s->GridPos);
      Destroy(s->GetGameObject());
    }
    _activeSegments.erase(_activeSegments.begin() + static_cast<std::ptrdiff_t>(i));
  }
  for (IVec2 p : _positionsToCheck) PushSegmentForSpawn(p);
}

void SegmentSpawner::PushSegmentForSpawn(IVec2 gridPos) {
  if (IsSegmentActive(gridPos)) return;
  if (std::find(_spawnStack.begin(), _spawnStack.end(), gridPos) != _spawnStack.end()) return;
  _spawnStack.push_back(gridPos);
}

void SegmentSpawner::ProcessSpawnStack() {
  // One step per frame: a new segment, or else a motorcycle of one made
  // earlier (a segment and a motorcycle in one frame cost more than a frame
  // may spend on streaming).
  if (!_spawnStack.empty()) {
    const IVec2 p = _spawnStack.back();
    _spawnStack.pop_back();
    SpawnSegment(p);
    return;
  }
  while (!_pendingBikes.empty()) {
    Segment* instance = _pendingBikes.front().Get();
    _pendingBikes.erase(_pendingBikes.begin());
    if (!instance) continue;  // released before its turn
    SpawnBike(instance);
    return;
  }
}

bool SegmentSpawner::IsSegmentActive(IVec2 position) const {
  return std::any_of(_activeSegments.begin(), _activeSegments.end(),
                     [&](const Ref<Segment>& s) { return s && s->GridPos == position; });
}

Segment* SegmentSpawner::SpawnSegment(IVec2 gridPos) {
  std::stable_sort(_segmentGroups.begin(), _segmentGroups.end(),
                   [](const SegmentGroup& a, const SegmentGroup& b) { return a.SpawnInterval > b.SpawnInterval; });
  if (gridPos.x != 0) {
    const int64_t a = static_cast<int64_t>(_segmentSize) * gridPos.x;
    for (const SegmentGroup& group : _segmentGroups) {
      const int64_t b = std::llabs(a) + group.SpawnIntervalOffset;
      const bool matches = group.SpawnInterval == 0 ? b == 0 : b % group.SpawnInterval == 0;
      if (!matches || group.SpawnChance <= 0) continue;
      Segment* instance = TrySpawnFromGroup(group, gridPos);
      if (!instance) {
        // A taken group without a usable template: say so once, use the defaults.
        if (_reportedEmptyGroups.insert(group.Name).second)
          Log::Error("[SegmentSpawner] Group \"{}\" has no template to spawn; using the default segments", group.Name);
        break;
      }
      instance->IntervalID = group.SpawnInterval;
      instance->IntervalOffset = group.SpawnIntervalOffset;
      instance->AGlobalOffseted = b;
      instance->IsA = false;
      instance->AGlobalPos = static_cast<int>(a);
      return instance;
    }
  }
  return TrySpawnFromArray(_segments, gridPos);
}

Segment* SegmentSpawner::TrySpawnFromGroup(const SegmentGroup& group, IVec2 gridPos) {
  return TrySpawnFromArray(group.Segments, gridPos);
}

Segment* SegmentSpawner::TrySpawnFromArray(const std::vector<Ref<Segment>>& templates, IVec2 gridPos) {
  if (templates.empty()) return nullptr;
  int total = 0;
  for (auto& t : templates)
    if (t) total += t->SpawnChance;
  int r = total > 0 ? Random::Range(0, total) : 0;
  for (auto& t : templates) {
    if (!t) continue;
    r -= t->SpawnChance;
    if (r < 0) return SpawnSegmentInstance(t.Get(), gridPos);
  }
  return nullptr;
}

Segment* SegmentSpawner::SpawnSegmentInstance(Segment* segmentTemplate, IVec2 gridPos) {
  Transform* parent = _sParent.Get();
  Segment* instance = Instantiate(segmentTemplate, Vec3(0), segmentTemplate->GetTransform()->Rotation(), parent);
  instance->GetGameObject()->SetActive(true);
  instance->GridPos = gridPos;
  instance->GetTransform()->SetLocalPosition(
      Vec3(static_cast<float>(_segmentSize * gridPos.x), 0, static_cast<float>(_segmentSize * gridPos.y)));
  OnSegmentLoaded.Invoke(instance);
  SegmentNavTiles::Loaded(gridPos);
  if (_loaded && bikeTemplate && instance->BikeSpawnPoint()) _pendingBikes.emplace_back(instance);
  _activeSegments.push_back(instance);
  return instance;
}

void SegmentSpawner::SpawnBike(Segment* instance) {
  const std::string id = fmt::format("bike_{0}_{1}", instance->GridPos.x, instance->GridPos.y);
  CarManager* registry = CarManager::Instance();
  if (!registry || registry->GetById(id)) return;
  Transform* point = instance->BikeSpawnPoint();
  GameObject* bike = Instantiate(bikeTemplate.Get(), point->Position(), point->Rotation());
  auto* car = bike ? bike->GetComponent<CarControllerV2>() : nullptr;
  if (!car) {
    Log::Error("[SegmentSpawner] The motorcycle template has no CarControllerV2");
    return;
  }
  car->OverwriteUniqueId(id);
  registry->RegisterRemade(car);
}

void SegmentSpawner::Spawn(const YG::SegmentData& data, bool /*stopSpawn*/) {
  Segment* found = nullptr;
  for (auto& t : _segments)
    if (t && t->ID == data.ID) found = t.Get();  // the last match wins
  if (!found)
    for (const SegmentGroup& g : _segmentGroups)
      for (auto& t : g.Segments)
        if (t && t->ID == data.ID) {
          found = t.Get();  // a later group replaces an earlier one
          break;
        }
  if (!found) return;
  Segment* instance = SpawnSegmentInstance(found, data.Position);
  for (CollectionSpawner* loot : instance->GetGameObject()->GetComponentsInChildren<CollectionSpawner>())
    loot->IsLoaded = true;
}

}  // namespace Rustwind

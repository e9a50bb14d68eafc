#include "game/world/SegmentSpawner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "game/persistence/SaveJson.h"
#include "engine/core/FrameProfile.h"
#include "game/vehicle/CarControllerV2.h"
#include "game/vehicle/CarManager.h"
#include "game/world/CollectionSpawner.h"
#include "game/world/SegmentNavTiles.h"

namespace Rustwind {

using namespace Engine;

void SegmentSpawner::Awake() {
  // Content refuses these ranges already (naming the file); values set in code
  // are held to them too: the size divides positions, and every kept cell is
  // checked each frame.
  if (_segmentSize <= 0 || _segmentSize > kMaxSegmentSize) {
    Log::Error("[SegmentSpawner] _segmentSize {} is not a size from 1 to {}; keeping {}", _segmentSize, kMaxSegmentSize,
               kDefaultSegmentSize);
    _segmentSize = kDefaultSegmentSize;
  }
  if (_preloadDistance < 0 || _preloadDistance > kMaxPreloadDistance) {
    Log::Error("[SegmentSpawner] _preloadDistance {} is not from 0 to {}; keeping {}", _preloadDistance,
               kMaxPreloadDistance, std::clamp(_preloadDistance, 0, kMaxPreloadDistance));
    _preloadDistance = std::clamp(_preloadDistance, 0, kMaxPreloadDistance);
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
  // The product is taken in 64 bits: near the 32-bit ends the rounded value
  // lies beyond them and is held at the nearest multiple that fits.
  const float cells = std::nearbyint(static_cast<float>(value) / static_cast<float>(_segmentSize));
  const int64_t size = _segmentSize;
  const int64_t rounded = static_cast<int64_t>(cells) * size;
  const int64_t top = std::numeric_limits<int>::max() / size * size;
  return static_cast<int>(std::clamp<int64_t>(rounded, -top, top));
}

IVec2 SegmentSpawner::CellOf(const Vec3& p) const {
  // Held to the cells a save can hold: a position beyond the world (or nan)
  // must not reach an out-of-range float-to-int conversion.
  const float size = static_cast<float>(_segmentSize);
  auto cell = [&](float v) {
    const float c = v / size;
    if (std::isnan(c)) return 0;
    return static_cast<int>(
        std::clamp(c, -static_cast<float>(YG::kMaxWorldCell), static_cast<float>(YG::kMaxWorldCell)));
  };
  return {cell(p.x), cell(p.z)};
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
  // This runs every frame while cells wait their turn, so without the check the same cell would be
  // queued repeatedly.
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
}

bool SegmentSpawner::IsSegmentActive(IVec2 position) const {
  return std::any_of(_activeSegments.begin(), _activeSegments.end(),
                     [&](const Ref<Segment>& s) { return s && s->GridPos == position; });
}

Segment* SegmentSpawner::SpawnSegment(IVec2 gridPos) {
  // The widest interval comes first, so the rarer group wins a shared cell: with intervals 1000
  // and 500 and no offsets, cell 20 at size 50 goes to the first and cell 10 to the second. Equal
  // intervals keep their order.
  std::stable_sort(_segmentGroups.begin(), _segmentGroups.end(),
                   [](const SegmentGroup& a, const SegmentGroup& b) { return a.SpawnInterval > b.SpawnInterval; });
  // Cell 0 takes a default template; its distance of 0 would otherwise fit every group without an
  // offset.
  if (gridPos.x != 0) {
    const int64_t a = static_cast<int64_t>(_segmentSize) * gridPos.x;
    for (const SegmentGroup& group : _segmentGroups) {
      // The absolute distance mirrors the pattern about the origin: with size 50, interval 500 and
      // offset 100, cells 8 and -8 both give 500 and match. A zero interval is handled apart to
      // avoid a modulo by zero.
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
  // Summed in 64 bits: content limits each weight, not how many there are.
  int64_t total = 0;
  for (auto& t : templates)
    if (t) total += t->SpawnChance;
  int64_t r =
      total > 0 ? Random::Range(0, static_cast<int>(std::min<int64_t>(total, std::numeric_limits<int>::max()))) : 0;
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
  const int64_t size = _segmentSize;
  instance->GetTransform()->SetLocalPosition(
      Vec3(static_cast<float>(size * gridPos.x), 0, static_cast<float>(size * gridPos.y)));
  OnSegmentLoaded.Invoke(instance);
  SegmentNavTiles::Loaded(gridPos);
  if (_loaded && bikeTemplate && instance->BikeSpawnPoint()) SpawnBike(instance);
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
  // The instance goes straight into the active list, so later updates do not queue its cell again.
  Segment* instance = SpawnSegmentInstance(found, data.Position);
  for (CollectionSpawner* loot : instance->GetGameObject()->GetComponentsInChildren<CollectionSpawner>())
    loot->IsLoaded = true;
}

}  // namespace Rustwind

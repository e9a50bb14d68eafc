#pragma once
// Keeps a row of road segments around its target: drops what falls out of
// range and creates at most one missing segment per frame; a segment's
// parked motorcycle comes in a frame of its own, once no segment waits. Groups of templates
// recur at fixed intervals; every other cell takes a weighted default template.

#include <set>
#include <string>
#include <vector>

#include "game/core/SceneSingleton.h"
#include "game/persistence/SavesYG.h"
#include "game/world/Segment.h"

namespace Rustwind {

class SegmentSpawner : public SceneSingleton<SegmentSpawner> {
  RW_COMPONENT(SegmentSpawner)
 public:
  /// A new instance, before any diagnostic field is filled in.
  static inline Engine::Event<Segment*> OnSegmentLoaded;
  /// The cell of a segment about to be removed.
  static inline Engine::Event<Engine::IVec2> OnSegmentUnloaded;

  std::vector<Engine::Ref<Segment>> _segments;  ///< default templates
  std::vector<SegmentGroup> _segmentGroups;
  static constexpr int kDefaultSegmentSize = 50;
  // What content may ask for: larger cells would ask the navigation builder
  // for more memory than a phone has, and every kept cell is checked each frame.
  static constexpr int kMaxSegmentSize = 500;
  static constexpr int kMaxPreloadDistance = 100;

  int _segmentSize = kDefaultSegmentSize;  ///< cell edge in world units, positive
  int _preloadDistance = 2;                ///< cells kept on each side of the target's cell
  Engine::Ref<Engine::Transform> _target;
  Engine::Ref<Engine::Transform> _sParent;
  Engine::Ref<Engine::GameObject> bikeTemplate;

  static void Reflect(Engine::FieldList<SegmentSpawner>& f) {
    f.Add("_segments", &SegmentSpawner::_segments);
    f.Add("_segmentGroups", &SegmentSpawner::_segmentGroups);
    f.AddBounded("_segmentSize", &SegmentSpawner::_segmentSize, 1, kMaxSegmentSize);
    f.AddBounded("_preloadDistance", &SegmentSpawner::_preloadDistance, 0, kMaxPreloadDistance);
    f.Add("_target", &SegmentSpawner::_target);
    f.Add("_sParent", &SegmentSpawner::_sParent);
    f.Add("bikeTemplate", &SegmentSpawner::bikeTemplate);
  }

  const std::vector<Engine::Ref<Segment>>& Segments() const { return _activeSegments; }
  int SegmentSize() const { return _segmentSize; }

  /// Lets streaming and motorcycle creation begin (after any restore).
  void ApplyLoaded() { _loaded = true; }
  bool Loaded() const { return _loaded; }
  /// Restores one saved segment by template id; unknown ids are ignored.
  void Spawn(const YG::SegmentData& data, bool stopSpawn = false);
  bool IsSegmentActive(Engine::IVec2 position) const;

  /// The cell of a world position: coordinates divided by the segment size, truncated toward zero.
  Engine::IVec2 CellOf(const Engine::Vec3& worldPosition) const;
  int RoundDoSegmentSize(int value) const;
  /// Cells waiting to be created, the last pushed on top.
  const std::vector<Engine::IVec2>& SpawnStack() const { return _spawnStack; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  void UpdateSegments(Engine::IVec2 gridPos);
  void PushSegmentForSpawn(Engine::IVec2 gridPos);
  void ProcessSpawnStack();
  Segment* SpawnSegment(Engine::IVec2 gridPos);
  Segment* TrySpawnFromGroup(const SegmentGroup& group, Engine::IVec2 gridPos);
  Segment* TrySpawnFromArray(const std::vector<Engine::Ref<Segment>>& templates, Engine::IVec2 gridPos);
  Segment* SpawnSegmentInstance(Segment* segmentTemplate, Engine::IVec2 gridPos);
  void SpawnBike(Segment* instance);

  std::vector<Engine::Ref<Segment>> _activeSegments;
  std::vector<Engine::IVec2> _spawnStack;
  std::vector<Engine::IVec2> _positionsToCheck;
  bool _loaded = false;
  std::set<std::string> _reportedEmptyGroups;
};

}  // namespace Rustwind

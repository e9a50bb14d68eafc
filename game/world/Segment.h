#pragma once
// One square piece of the endless road: a template in content, an instance on
// the segment grid at run time.

#include <string>

#include "engine/core/Engine.h"

namespace Rustwind {

class Segment : public Engine::Component {
  RW_COMPONENT(Segment)
 public:
  static constexpr int kMaxSpawnChance = 1000000;  ///< content's limit on SpawnChance: a list's weights are summed

  Engine::IVec2 GridPos{0, 0};                    ///< cell of this instance (x along world x, y along world z)
  int SpawnChance = 100;                          ///< weight within the template list it belongs to
  std::string ID;                                 ///< template id, unique among the spawner's templates; saved
  Engine::Ref<Engine::Transform> bikeSpawnPoint;  ///< where a motorcycle may appear

  // Filled for instances picked from a group; for inspection only.
  int IntervalID = 0;
  int IntervalOffset = 0;
  int AGlobalPos = 0;
  int64_t AGlobalOffseted = 0;
  bool IsA = false;

  Engine::Transform* BikeSpawnPoint() const { return bikeSpawnPoint.Get(); }

  static void Reflect(Engine::FieldList<Segment>& f) {
    f.Add("GridPos", &Segment::GridPos);
    f.AddBounded("SpawnChance", &Segment::SpawnChance, 0, kMaxSpawnChance);
    f.Add("ID", &Segment::ID);
    f.Add("bikeSpawnPoint", &Segment::bikeSpawnPoint);
  }
};

/// Templates that recur at a fixed spacing along the road.
struct SegmentGroup {
  std::string Name;
  std::vector<Engine::Ref<Segment>> Segments;
  int SpawnInterval = 0;        ///< world units between cells of this group
  int SpawnIntervalOffset = 0;  ///< world units the pattern is shifted by
  int SpawnChance = 1;          ///< 0 or less disables the group

  static void Reflect(Engine::FieldList<SegmentGroup>& f) {
    f.Add("Name", &SegmentGroup::Name);
    f.Add("Segments", &SegmentGroup::Segments);
    f.Add("SpawnInterval", &SegmentGroup::SpawnInterval);
    f.Add("SpawnIntervalOffset", &SegmentGroup::SpawnIntervalOffset);
    f.Add("SpawnChance", &SegmentGroup::SpawnChance);
  }
};

}  // namespace Rustwind

/*
 * Cuts a saved session down to the given limits, in place, and returns one line of text for each
 * kind of loss. Segments lose repeated cells first and then whatever exceeds the cap, with the row
 * around the centre preferred. Items are limited per spot and in total, and those sharing a spot
 * are raised so they do not overlap at one height. Car parts and cars simply keep their first
 * records.
 */
#include "game/session/RestoreBounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

namespace Rustwind {

namespace {

void BoundSegments(std::vector<YG::SegmentData>& segments, const RestoreLimits& limits,
                   std::vector<std::string>& warnings) {
  // A cell holds one segment: a later record for a listed cell would lay a second road over the first.
  std::set<std::pair<int, int>> cells;
  std::vector<YG::SegmentData> unique;
  size_t repeated = 0;
  const YG::SegmentData* firstRepeated = nullptr;
  for (const YG::SegmentData& s : segments) {
    if (cells.insert({s.Position.x, s.Position.y}).second) {
      unique.push_back(s);
    } else if (repeated++ == 0) {
      // This points into segments, which must stay unchanged until the warning below has been
      // written.
      firstRepeated = &s;
    }
  }
  if (repeated) {
    std::string line = fmt::format("[Load] Segment cell ({}, {}) is listed twice; the later {} is skipped",
                                   firstRepeated->Position.x, firstRepeated->Position.y, firstRepeated->ID);
    if (repeated > 1) line += fmt::format(", and {} more records of cells listed before", repeated - 1);
    warnings.push_back(std::move(line));
  }
  if (unique.size() > limits.segments) {
    // The cells of the kept row go first: the others would be dropped by streaming at its first frame.
    const int64_t reach = static_cast<int64_t>(limits.segments / 2);
    auto inRow = [&](const YG::SegmentData& s) {
      // Widened to 64 bits before subtracting, since two far-apart int cells could overflow.
      return s.Position.y == limits.centre.y &&
             std::llabs(static_cast<int64_t>(s.Position.x) - limits.centre.x) <= reach;
    };
    std::vector<bool> keep(unique.size(), false);
    size_t kept = 0;
    // The first pass takes cells of the centre row, the second fills the room left with other
    // cells in saved order.
    for (int pass = 0; pass < 2; ++pass)
      for (size_t i = 0; i < unique.size() && kept < limits.segments; ++i)
        if (!keep[i] && (pass == 1 || inRow(unique[i]))) {
          keep[i] = true;
          ++kept;
        }
    std::vector<YG::SegmentData> bounded;
    const YG::SegmentData* firstDropped = nullptr;
    // Rebuilding by index keeps the saved order, whichever pass chose a segment. More cells than
    // the limit means at least one is dropped, so firstDropped is set before the warning reads it.
    for (size_t i = 0; i < unique.size(); ++i) {
      if (keep[i]) bounded.push_back(unique[i]);
      else if (!firstDropped) firstDropped = &unique[i];
    }
    warnings.push_back(
        fmt::format("[Load] {} saved segments beyond the {} cells streaming keeps (first: {} at "
                    "({}, {})) are not restored",
                    unique.size() - bounded.size(), limits.segments, firstDropped->ID, firstDropped->Position.x,
                    firstDropped->Position.y));
    unique = std::move(bounded);
  }
  segments = std::move(unique);
}

struct SpotKey {
  int64_t x, y, z;
  bool operator==(const SpotKey&) const = default;
};
struct SpotHash {
  // The products are taken unsigned because they may wrap, which is undefined for signed values.
  size_t operator()(const SpotKey& k) const {
    const auto u = [](int64_t v) { return static_cast<uint64_t>(v); };
    return std::hash<uint64_t>()(u(k.x) * 73856093u ^ u(k.y) * 19349663u ^ u(k.z) * 83492791u);
  }
};

void BoundItems(std::vector<YG::ItemData>& items, const RestoreLimits& limits, std::vector<std::string>& warnings) {
  // A zero, negative or NaN radius falls back to 0.25, as cellOf divides by it.
  const float r = limits.spotRadius > 0 ? limits.spotRadius : 0.25f;
  // floor keeps cells equal in size across zero: with r = 0.25, -0.1 goes to cell -1 and 0.1 to
  // cell 0, where truncation would put both in 0. Non-finite values go to cell 0 because casting
  // them to an integer is undefined.
  auto cellOf = [r](float v) { return std::isfinite(v) ? static_cast<int64_t>(std::floor(v / r)) : 0; };
  // The saved positions already taken, by grid cell of the spot's size.
  std::unordered_map<SpotKey, std::vector<Engine::Vec3>, SpotHash> taken;
  std::vector<YG::ItemData> kept;
  kept.reserve(std::min(items.size(), limits.items));
  size_t crowded = 0, beyond = 0;
  const YG::ItemData* firstCrowded = nullptr;
  const YG::ItemData* firstBeyond = nullptr;
  for (const YG::ItemData& item : items) {
    const Engine::Vec3 p = item.ObjectData.Position;
    const SpotKey key{cellOf(p.x), cellOf(p.y), cellOf(p.z)};
    size_t near = 0;
    // Cells are r wide, so a neighbour closer than r can be at most one cell away on each axis;
    // these 27 cells cover them.
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy)
        for (int64_t dz = -1; dz <= 1; ++dz) {
          auto it = taken.find({key.x + dx, key.y + dy, key.z + dz});
          if (it == taken.end()) continue;
          for (const Engine::Vec3& q : it->second)
            if (glm::length(p - q) < r) ++near;
        }
    // Tested before the total cap, so a crowded item is reported as crowded even when the list is
    // full. Skipped items are not added to taken and crowd nobody else.
    if (near >= limits.itemsPerSpot) {
      if (crowded++ == 0) firstCrowded = &item;
      continue;
    }
    if (kept.size() >= limits.items) {
      if (beyond++ == 0) firstBeyond = &item;
      continue;
    }
    // The saved position is stored, not the lifted one, so raising an item does not take it out of
    // the count for later ones.
    taken[key].push_back(p);
    kept.push_back(item);
    // The first item on a spot has near = 0 and stays put; a third one with two neighbours rises
    // by 2 * lift.
    kept.back().ObjectData.Position.y += static_cast<float>(near) * limits.lift;
  }
  if (crowded) {
    const Engine::Vec3 p = firstCrowded->ObjectData.Position;
    warnings.push_back(
        fmt::format("[Load] {} saved items lie on a spot that holds {} already (first: {} at ({}, {}, "
                    "{})); they are not restored",
                    crowded, limits.itemsPerSpot, firstCrowded->ID, p.x, p.y, p.z));
  }
  if (beyond)
    warnings.push_back(fmt::format("[Load] {} saved items beyond the {} a restore makes (first: {}) are not restored",
                                   beyond, limits.items, firstBeyond->ID));
  items = std::move(kept);
}

// Keeps the first `limit` records of a list; one warning names how many went and the first.
template <class Record, class Name>
void BoundList(std::vector<Record>& records, size_t limit, const char* what, Name name,
               std::vector<std::string>& warnings) {
  if (records.size() <= limit) return;
  // records[limit] is the first record to go, so its name must be read before the resize.
  warnings.push_back(fmt::format("[Load] {} saved {} beyond the {} a restore makes (first: {}) are not restored",
                                 records.size() - limit, what, limit, name(records[limit])));
  records.resize(limit);
}

}  // namespace

// An empty result means nothing was left out, though items may still have been lifted.
std::vector<std::string> BoundRestore(YG::MSession& session, const RestoreLimits& limits) {
  std::vector<std::string> warnings;
  BoundSegments(session.Segments, limits, warnings);
  BoundItems(session.Items, limits, warnings);
  BoundList(session.CarParts, limits.carParts, "car parts", [](const YG::CarPartData& p) { return p.ID; }, warnings);
  BoundList(session.Cars, limits.cars, "cars", [](const YG::CarSaveData& c) { return c.UniqueId; }, warnings);
  return warnings;
}

}  // namespace Rustwind

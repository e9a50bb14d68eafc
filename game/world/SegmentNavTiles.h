#pragma once
// The navigation mesh follows the road: each segment's square is one tile of
// the mesh, asked for when the segment is made and removed when it goes.

#include "engine/core/Math.h"

namespace Rustwind {

class SegmentSpawner;

namespace SegmentNavTiles {
// Lays the mesh's tile grid over the spawner's cells (and drops older tiles).
void Configure(const SegmentSpawner& spawner);
void Loaded(Engine::IVec2 cell);
void Unloaded(Engine::IVec2 cell);
}  // namespace SegmentNavTiles

}  // namespace Rustwind

#include "game/world/SegmentNavTiles.h"

#include "engine/nav/NavMesh.h"
#include "game/world/SegmentSpawner.h"

namespace Rustwind::SegmentNavTiles {

using namespace Engine;

void Configure(const SegmentSpawner& spawner) {
  // Cell (X, Y) is centred on (size X, size Y) under the segment parent, so
  // tile (X, Y) of a grid shifted by half a cell is exactly that square.
  const float size = static_cast<float>(spawner.SegmentSize());
  Vec3 parent(0.0f);
  if (spawner._sParent) parent = spawner._sParent->Position();
  NavMeshSettings settings;
  settings.tileSize = size;
  settings.gridCorner = Vec2(parent.x - size / 2, parent.z - size / 2);
  NavMesh::Get().Configure(settings);
}

void Loaded(IVec2 cell) { NavMesh::Get().RequestTile(cell); }

void Unloaded(IVec2 cell) {
  if (NavMesh* mesh = NavMesh::Find()) mesh->RemoveTile(cell);
}

}  // namespace Rustwind::SegmentNavTiles

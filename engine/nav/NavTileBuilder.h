#pragma once
// Private to the navigation layer: one tile from a triangle snapshot, with
// Recast, on any thread. Everything is in Detour's coordinates (relative to
// the mesh origin), tile (0, 0) starting at (0, 0).

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/StaticGeometry.h"

namespace Engine::NavDetail {

struct TileInput {
  IVec2 tile{0, 0};  ///< Detour tile coordinates
  std::vector<float> vertices;
  std::vector<int> triangles;
  std::vector<StaticTriangles::Solid> solids;  ///< closed convex runs of `triangles`
};

struct TileOutput {
  unsigned char* data = nullptr;  ///< Detour tile data (dtAlloc); null for a square with no walkable ground
  int size = 0;
  std::string error;  ///< why the build failed, empty when it did not
  double milliseconds = 0;
};

// Voxel counts the settings give (shared by the builder and the snapshot).
struct TileGrid {
  int cellsPerTile = 200;  ///< tile edge in voxels
  int borderCells = 5;     ///< voxels around the tile taken in so its edges meet its neighbours'
  float cellSize = 0.25f;  ///< tile size / cellsPerTile exactly
};
TileGrid GridFor(const NavMeshSettings& s);

TileOutput BuildTile(const NavMeshSettings& settings, const TileInput& input);

// Moves a tile's data by whole tiles (what a new origin does to it).
void ShiftTileData(unsigned char* data, int dx, int dz, float tileSize);

}  // namespace Engine::NavDetail

#include "engine/nav/NavTileBuilder.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

namespace Engine::NavDetail {

namespace {

// The one area and flag the game uses: walkable ground.
constexpr unsigned char kGroundArea = 0;
constexpr unsigned short kWalkFlag = 1;

struct FreeRecast {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RcPtr = std::unique_ptr<T, FreeRecast>;

// Recast's messages are not needed; failures come back as results.
class QuietContext : public rcContext {
 public:
  QuietContext() : rcContext(false) {}
};

}  // namespace

TileGrid GridFor(const NavMeshSettings& s) {
  TileGrid g;
  const float size = std::max(s.tileSize, 1.0f);
  g.cellsPerTile = std::max(1, static_cast<int>(std::lround(size / std::max(s.cellSize, 0.01f))));
  g.cellSize = size / static_cast<float>(g.cellsPerTile);
  const int walkableRadius = static_cast<int>(std::ceil(std::max(s.agentRadius, 0.0f) / g.cellSize));
  g.borderCells = walkableRadius + 3;
  return g;
}

TileOutput BuildTile(const NavMeshSettings& s, const TileInput& in) {
  const auto started = std::chrono::steady_clock::now();
  TileOutput out;
  auto finish = [&]() -> TileOutput& {
    out.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    return out;
  };
  const TileGrid grid = GridFor(s);
  const float size = grid.cellSize * static_cast<float>(grid.cellsPerTile);
  const int nverts = static_cast<int>(in.vertices.size() / 3);
  const int ntris = static_cast<int>(in.triangles.size() / 3);
  if (ntris == 0) return finish();

  rcConfig cfg{};
  cfg.cs = grid.cellSize;
  cfg.ch = std::max(s.cellHeight, 0.01f);
  cfg.walkableSlopeAngle = std::clamp(s.agentMaxSlope, 0.0f, 89.0f);
  cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / cfg.ch)));
  cfg.walkableClimb = std::max(0, static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch)));
  cfg.walkableRadius = grid.borderCells - 3;
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.tileSize = grid.cellsPerTile;
  cfg.borderSize = grid.borderCells;
  cfg.width = cfg.height = cfg.tileSize + 2 * cfg.borderSize;
  cfg.detailSampleDist = cfg.cs * 6;
  cfg.detailSampleMaxError = cfg.ch;

  // The tile square in Detour space, widened by the border; the height range
  // is what the snapshot holds. Whole tiles and whole voxels are exact floats,
  // so neighbouring tiles put their shared edge at the same coordinate.
  const float tileMin[3] = {static_cast<float>(in.tile.x) * size, 0, static_cast<float>(in.tile.y) * size};
  float ylo = 1e30f, yhi = -1e30f;
  for (int i = 0; i < nverts; ++i) {
    ylo = std::min(ylo, in.vertices[static_cast<size_t>(i) * 3 + 1]);
    yhi = std::max(yhi, in.vertices[static_cast<size_t>(i) * 3 + 1]);
  }
  ylo = std::max(ylo, s.minY);
  yhi = std::min(yhi, s.maxY) + s.agentHeight;
  if (!(yhi > ylo)) return finish();
  const float pad = static_cast<float>(cfg.borderSize) * cfg.cs;
  cfg.bmin[0] = tileMin[0] - pad;
  cfg.bmin[1] = ylo;
  cfg.bmin[2] = tileMin[2] - pad;
  cfg.bmax[0] = tileMin[0] + size + pad;
  cfg.bmax[1] = yhi;
  cfg.bmax[2] = tileMin[2] + size + pad;

  QuietContext ctx;
  RcPtr<rcHeightfield> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    out.error = "out of memory for the heightfield";
    return finish();
  }
  std::vector<unsigned char> areas(static_cast<size_t>(ntris), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, in.vertices.data(), nverts, in.triangles.data(), ntris,
                          areas.data());
  if (!rcRasterizeTriangles(&ctx, in.vertices.data(), nverts, in.triangles.data(), areas.data(), ntris, *solid,
                            cfg.walkableClimb)) {
    out.error = "rasterising the triangles failed";
    return finish();
  }
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  RcPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
    out.error = "building the compact heightfield failed";
    return finish();
  }
  solid.reset();
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) {
    out.error = "eroding the walkable area failed";
    return finish();
  }
  if (!rcBuildDistanceField(&ctx, *chf) ||
      !rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
    out.error = "building the regions failed";
    return finish();
  }
  RcPtr<rcContourSet> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
    out.error = "building the contours failed";
    return finish();
  }
  if (cset->nconts == 0) return finish();  // nothing walkable here
  RcPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
    out.error = "building the polygons failed";
    return finish();
  }
  RcPtr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
    out.error = "building the detail mesh failed";
    return finish();
  }
  chf.reset();
  cset.reset();
  if (pmesh->npolys == 0) return finish();
  if (pmesh->nverts >= 0xffff) {
    out.error = "too many vertices in one tile";
    return finish();
  }
  for (int i = 0; i < pmesh->npolys; ++i) {
    pmesh->areas[i] = kGroundArea;
    pmesh->flags[i] = kWalkFlag;
  }

  dtNavMeshCreateParams params{};
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  params.tileX = in.tile.x;
  params.tileY = in.tile.y;
  params.tileLayer = 0;
  dtVcopy(params.bmin, pmesh->bmin);
  dtVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  if (!dtCreateNavMeshData(&params, &out.data, &out.size)) {
    out.error = "making the Detour tile failed";
    out.data = nullptr;
    out.size = 0;
  }
  return finish();
}

void ShiftTileData(unsigned char* data, int dx, int dz, float tileSize) {
  auto* header = reinterpret_cast<dtMeshHeader*>(data);
  const float sx = static_cast<float>(dx) * tileSize, sz = static_cast<float>(dz) * tileSize;
  // The layout dtNavMesh::addTile reads.
  const int headerSize = dtAlign4(sizeof(dtMeshHeader));
  const int vertsSize = dtAlign4(sizeof(float) * 3 * header->vertCount);
  const int polysSize = dtAlign4(sizeof(dtPoly) * header->polyCount);
  const int linksSize = dtAlign4(sizeof(dtLink) * header->maxLinkCount);
  const int detailMeshesSize = dtAlign4(sizeof(dtPolyDetail) * header->detailMeshCount);
  const int detailVertsSize = dtAlign4(sizeof(float) * 3 * header->detailVertCount);
  const int detailTrisSize = dtAlign4(sizeof(unsigned char) * 4 * header->detailTriCount);
  const int bvtreeSize = dtAlign4(sizeof(dtBVNode) * header->bvNodeCount);
  unsigned char* d = data + headerSize;
  auto* verts = reinterpret_cast<float*>(d);
  d += vertsSize + polysSize + linksSize + detailMeshesSize;
  auto* detailVerts = reinterpret_cast<float*>(d);
  d += detailVertsSize + detailTrisSize + bvtreeSize;
  auto* offMesh = reinterpret_cast<dtOffMeshConnection*>(d);

  auto shift = [&](float* v) {
    v[0] += sx;
    v[2] += sz;
  };
  for (int i = 0; i < header->vertCount; ++i) shift(verts + i * 3);
  for (int i = 0; i < header->detailVertCount; ++i) shift(detailVerts + i * 3);
  for (int i = 0; i < header->offMeshConCount; ++i) {
    shift(offMesh[i].pos);
    shift(offMesh[i].pos + 3);
  }
  // The bounding-volume tree is quantised relative to bmin and moves with it.
  shift(header->bmin);
  shift(header->bmax);
  header->x += dx;
  header->y += dz;
}

}  // namespace Engine::NavDetail

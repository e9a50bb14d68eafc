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
#include <vector>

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

// Recast sees surfaces only: inside a closed solid taller than an agent it
// would find headroom over whatever lies under the solid (the ground under a
// wall). Each column whose centre lies inside such a solid is filled from the
// solid's bottom to its top; the top keeps its own walkability.
bool FillSolids(rcContext* ctx, const NavMeshSettings& s, const TileInput& in, const rcConfig& cfg,
                rcHeightfield& hf) {
  const float* v = in.vertices.data();
  const float yRange = cfg.bmax[1] - cfg.bmin[1];
  for (const StaticTriangles::Solid& solid : in.solids) {
    const int first = solid.firstTriangle * 3, end = first + solid.triangleCount * 3;
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (int i = first; i < end; ++i) {
      const float* p = v + in.triangles[static_cast<size_t>(i)] * 3;
      for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
    }
    if (hi[1] - lo[1] < s.agentHeight * 0.75f) continue;  // too low to hide any headroom
    const int x0 = std::max(0, static_cast<int>(std::floor((lo[0] - cfg.bmin[0]) / cfg.cs)));
    const int x1 = std::min(cfg.width - 1, static_cast<int>(std::floor((hi[0] - cfg.bmin[0]) / cfg.cs)));
    const int z0 = std::max(0, static_cast<int>(std::floor((lo[2] - cfg.bmin[2]) / cfg.cs)));
    const int z1 = std::min(cfg.height - 1, static_cast<int>(std::floor((hi[2] - cfg.bmin[2]) / cfg.cs)));
    if (x0 > x1 || z0 > z1) continue;
    // The solid as planes n.p <= d (its faces point out).
    struct Plane {
      float nx, ny, nz, d;
    };
    std::vector<Plane> planes;
    planes.reserve(static_cast<size_t>(solid.triangleCount));
    for (int i = first; i < end; i += 3) {
      const float* a = v + in.triangles[static_cast<size_t>(i)] * 3;
      const float* b = v + in.triangles[static_cast<size_t>(i) + 1] * 3;
      const float* c = v + in.triangles[static_cast<size_t>(i) + 2] * 3;
      float e0[3], e1[3], n[3];
      dtVsub(e0, b, a);
      dtVsub(e1, c, a);
      dtVcross(n, e0, e1);
      const float len = dtVlen(n);
      if (len < 1e-9f) continue;
      dtVscale(n, n, 1 / len);
      planes.push_back({n[0], n[1], n[2], dtVdot(n, a)});
    }
    for (int cz = z0; cz <= z1; ++cz)
      for (int cx = x0; cx <= x1; ++cx) {
        const float px = cfg.bmin[0] + (static_cast<float>(cx) + 0.5f) * cfg.cs;
        const float pz = cfg.bmin[2] + (static_cast<float>(cz) + 0.5f) * cfg.cs;
        float ylo = -1e30f, yhi = 1e30f;
        bool inside = true;
        for (const Plane& p : planes) {
          const float across = p.nx * px + p.nz * pz;
          if (std::abs(p.ny) < 1e-6f) {
            if (across > p.d + 1e-5f) inside = false;
          } else if (p.ny > 0) {
            yhi = std::min(yhi, (p.d - across) / p.ny);
          } else {
            ylo = std::max(ylo, (p.d - across) / p.ny);
          }
          if (!inside) break;
        }
        if (!inside) continue;
        ylo = std::max(ylo - cfg.bmin[1], 0.0f);
        yhi = std::min(yhi - cfg.bmin[1], yRange);
        if (ylo >= yhi) continue;
        const int smin = std::clamp(static_cast<int>(std::floor(ylo / cfg.ch)), 0, RC_SPAN_MAX_HEIGHT);
        const int smax = std::clamp(static_cast<int>(std::ceil(yhi / cfg.ch)), smin + 1, RC_SPAN_MAX_HEIGHT);
        if (!rcAddSpan(ctx, hf, cx, cz, static_cast<unsigned short>(smin), static_cast<unsigned short>(smax),
                       RC_NULL_AREA, cfg.walkableClimb))
          return false;
      }
  }
  return true;
}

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
  // Contours may stray from the eroded outline by this much (voxels): under
  // the one voxel of erosion, so a path never runs along a wall's face; finer
  // would double the polygons and the build time.
  cfg.maxSimplificationError = 0.9f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.tileSize = grid.cellsPerTile;
  cfg.borderSize = grid.borderCells;
  cfg.width = cfg.height = cfg.tileSize + 2 * cfg.borderSize;
  // The scenery is boxes and rounded props with flat or gently curved tops:
  // sparse height samples keep the surface within a voxel of it, and fine
  // sampling would be most of the build's time.
  cfg.detailSampleDist = 10.0f;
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
  // Recast puts a surface at the top of the voxel it falls in. Half a voxel
  // below a whole number of voxels, the floor, a road or a roof at a whole
  // voxel height comes out exactly half a voxel high, which the tile then
  // takes back.
  ylo = std::floor(ylo / cfg.ch) * cfg.ch - cfg.ch / 2;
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
  if (!FillSolids(&ctx, s, in, cfg, *solid)) {
    out.error = "out of memory filling the solids";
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
  // Layer partitioning: no distance field (the watershed's costliest part)
  // and tidy polygons around obstacles; measured the fastest of the three.
  if (!rcBuildLayerRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea)) {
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
  params.bmin[1] -= cfg.ch / 2;
  params.bmax[1] -= cfg.ch / 2;
  for (int i = 0; i < dmesh->nverts; ++i) dmesh->verts[i * 3 + 1] -= cfg.ch / 2;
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

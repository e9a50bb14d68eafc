#pragma once
// The triangles of the static scenery, for whatever needs the world's solid
// surfaces as a mesh (the navigation mesh builds its tiles from them).

#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Math.h"

namespace Engine {

struct StaticTriangles {
  // A run of triangles bounding one closed convex solid (box, sphere,
  // capsule, convex mesh), each facing out: a reader that only sees surfaces
  // can fill it.
  struct Solid {
    int firstTriangle = 0;
    int triangleCount = 0;
  };
  std::vector<float> vertices;  ///< x, y, z per vertex, relative to the origin asked for (m)
  std::vector<int> triangles;   ///< three vertex indices per triangle
  std::vector<Solid> solids;
  int colliders = 0;            ///< colliders that gave triangles

  void Clear() {
    vertices.clear();
    triangles.clear();
    solids.clear();
    colliders = 0;
  }
};

// Appends the triangles of every static solid collider (enabled, not a
// trigger, without a Rigidbody) whose bounds overlap the box [lo, hi]. The box
// and the vertices are relative to `origin`, a world position in double
// precision, so the result is as exact far down the road as near the start.
// Closed shapes face out and are listed as solids; a triangle mesh's
// triangles are turned to face up, as its winding is unknown. Spheres and
// capsules come as coarse polyhedra. Main thread only.
void GatherStaticTriangles(const glm::dvec3& origin, const Vec3& lo, const Vec3& hi, StaticTriangles& out);

}  // namespace Engine

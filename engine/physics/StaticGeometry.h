#pragma once
// The triangles of the static scenery, for whatever needs the world's solid
// surfaces as a mesh (the navigation mesh builds its tiles from them).

#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Math.h"

namespace Engine {

struct StaticTriangles {
  std::vector<float> vertices;  ///< x, y, z per vertex, relative to the origin asked for (m)
  std::vector<int> triangles;   ///< three vertex indices per triangle
  int colliders = 0;            ///< colliders that gave triangles

  void Clear() {
    vertices.clear();
    triangles.clear();
    colliders = 0;
  }
};

// Appends the triangles of every static solid collider (enabled, not a
// trigger, without a Rigidbody) whose bounds overlap the box [lo, hi]. The box
// and the vertices are relative to `origin`, a world position in double
// precision, so the result is as exact far down the road as near the start.
// Each triangle faces up or sideways (one-sided winding does not matter to the
// reader); spheres and capsules come as coarse polyhedra. Main thread only.
void GatherStaticTriangles(const glm::dvec3& origin, const Vec3& lo, const Vec3& hi, StaticTriangles& out);

}  // namespace Engine

#pragma once
// Triangle meshes on the CPU: vertices, one index list per sub-mesh (one per
// material slot), and the procedural primitives the game's low-poly look is
// built from. The renderer uploads a mesh once per Version().

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Math.h"

namespace Engine {

struct MeshVertex {
  Vec3 position{0.0f};
  Vec3 normal{0, 1, 0};
  Vec2 uv{0.0f};
};

class Mesh {
 public:
  std::string name;
  std::vector<MeshVertex> vertices;
  std::vector<std::vector<uint32_t>> submeshes;  // triangle lists

  // Call after editing vertices or indices: recomputes bounds and bumps the version.
  void MarkChanged();
  uint32_t Version() const { return version_; }
  const Bounds& GetBounds() const { return bounds_; }
  size_t TriangleCount() const;

  // Appends another mesh transformed by `m` into sub-mesh `submesh` (created when missing).
  void Append(const Mesh& other, const Mat4& m, size_t submesh = 0);

  // Primitives, centred on the origin. Flat-shaded faces give the faceted look.
  static std::shared_ptr<Mesh> Box(const Vec3& size = Vec3(1.0f));
  static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 12, int rings = 8, bool flat = true);
  // Along Y.
  static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 1.0f, int segments = 12, bool flat = true);
  static std::shared_ptr<Mesh> Cone(float radius = 0.5f, float height = 1.0f, int segments = 12);
  // Along Y, total height including the caps.
  static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2.0f, int segments = 12, int rings = 4);
  // In the XZ plane facing +Y, with `subdivisions` cells per side.
  static std::shared_ptr<Mesh> Plane(const Vec2& size = Vec2(10.0f), int subdivisions = 1);
  // Unit primitive shared by name ("Cube", "Sphere", "Cylinder", "Cone", "Capsule", "Plane", "Quad"); null when
  // unknown.
  static std::shared_ptr<Mesh> Primitive(std::string_view shape);

  // Wavefront OBJ (v, vn, vt, f, usemtl starts a sub-mesh). Returns null and logs on failure.
  static std::shared_ptr<Mesh> LoadObj(const std::string& path);
  static std::shared_ptr<Mesh> ParseObj(std::string_view text, std::string name = "obj");

 private:
  uint32_t version_ = 1;
  Bounds bounds_;
};

}  // namespace Engine

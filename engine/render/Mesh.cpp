/*
 * Generates primitive meshes, merges meshes and parses OBJ text into vertex and index arrays. The
 * shape builders start from NewMesh, push triangles into sub-mesh 0 through AddTriangle, and
 * finish with MarkChanged so that bounds and version match the new data. OBJ faces bypass those
 * helpers and go to the sub-mesh selected by the latest usemtl. Neither path shares vertices
 * between faces, which allows hard edges at the cost of larger arrays. Primitive hands out cached
 * meshes, so an edit to one shows up for everyone holding it.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/Log.h"

namespace Engine {

namespace {

// Adds a triangle, turning it so its winding agrees with `outward` (convex
// primitives pass the direction away from their centre).
void AddTriangle(Mesh& m, MeshVertex a, MeshVertex b, MeshVertex c, bool flat, const Vec3& outward) {
  // The cross product's length is twice the triangle's area; anything under 1e-12 has no
  // dependable direction and is dropped before the division.
  Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
  const float len = glm::length(n);
  if (len < 1e-12f) return;
  n /= len;
  // Swapping whole vertices keeps each normal and UV with its position. Callers can therefore list
  // corners in either rotation, as Box does for its negative faces.
  if (glm::dot(n, outward) < 0) {
    std::swap(b, c);
    n = -n;
  }
  if (flat) a.normal = b.normal = c.normal = n;
  auto& idx = m.submeshes[0];
  const auto base = static_cast<uint32_t>(m.vertices.size());
  m.vertices.push_back(a);
  m.vertices.push_back(b);
  m.vertices.push_back(c);
  idx.insert(idx.end(), {base, base + 1, base + 2});
}

// Splits the quad along the a-c diagonal, so the corners must follow its outline in order, in
// either direction.
void AddQuad(Mesh& m, const MeshVertex& a, const MeshVertex& b, const MeshVertex& c, const MeshVertex& d, bool flat,
             const Vec3& outward) {
  AddTriangle(m, a, b, c, flat, outward);
  AddTriangle(m, a, c, d, flat, outward);
}

MeshVertex V(const Vec3& p, const Vec3& n, const Vec2& uv) { return MeshVertex{p, n, uv}; }

std::shared_ptr<Mesh> NewMesh(std::string name) {
  auto m = std::make_shared<Mesh>();
  m->name = std::move(name);
  m->submeshes.resize(1);
  return m;
}

// A surface of revolution around Y given by a profile of (radius, y) points
// from bottom to top; `normalAt` gives the smooth normal at a point.
template <class NormalFn>
void Revolve(Mesh& m, const std::vector<Vec2>& profile, int segments, bool flat, NormalFn normalAt) {
  // Needs at least two profile rows to produce a surface. The last column uses s = segments rather
  // than wrapping to 0, so u reaches 1 at the seam instead of jumping back. With 4 segments, s = 1
  // gives 90 degrees and u = 0.25.
  const int rows = static_cast<int>(profile.size());
  auto point = [&](int r, int s) {
    const float a = 2.0f * Math::kPi * static_cast<float>(s) / static_cast<float>(segments);
    const Vec3 p(std::cos(a) * profile[static_cast<size_t>(r)].x, profile[static_cast<size_t>(r)].y,
                 std::sin(a) * profile[static_cast<size_t>(r)].x);
    return V(p, normalAt(p),
             Vec2(static_cast<float>(s) / static_cast<float>(segments),
                  static_cast<float>(r) / static_cast<float>(rows - 1)));
  };
  for (int r = 0; r + 1 < rows; ++r)
    for (int s = 0; s < segments; ++s) {
      MeshVertex a = point(r, s), b = point(r, s + 1), c = point(r + 1, s + 1), d = point(r + 1, s);
      const Vec3 out = glm::normalize(a.normal + b.normal + c.normal + d.normal + Vec3(1e-6f));
      AddQuad(m, a, b, c, d, flat, out);
    }
}

}  // namespace

void Mesh::MarkChanged() {
  ++version_;
  // An empty mesh still gets a new version but default bounds, since there is no first vertex to
  // start the minimum and maximum from.
  if (vertices.empty()) {
    bounds_ = {};
    return;
  }
  Vec3 lo = vertices[0].position, hi = lo;
  for (auto& v : vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  bounds_ = Bounds::MinMax(lo, hi);
}

size_t Mesh::TriangleCount() const {
  size_t n = 0;
  for (auto& s : submeshes) n += s.size() / 3;
  return n;
}

void Mesh::Append(const Mesh& other, const Mat4& m, size_t submesh) {
  if (submeshes.size() <= submesh) submeshes.resize(submesh + 1);
  const auto base = static_cast<uint32_t>(vertices.size());
  // Normals need the inverse transpose to stay perpendicular under uneven scaling, so m has to be
  // invertible; normalizing afterwards removes the scale.
  const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
  for (auto v : other.vertices) {
    v.position = Vec3(m * Vec4(v.position, 1.0f));
    v.normal = glm::normalize(nm * v.normal);
    vertices.push_back(v);
  }
  // A mirroring transform flips the winding.
  const bool mirrored = glm::determinant(glm::mat3(m)) < 0;
  // All source sub-meshes merge into the one target list. Indices shift by the vertices already
  // present: with 24 of them, triangle 0, 1, 2 becomes 24, 25, 26, or 24, 26, 25 when mirrored.
  for (auto& s : other.submeshes)
    for (size_t i = 0; i + 2 < s.size(); i += 3) {
      submeshes[submesh].push_back(base + s[i]);
      submeshes[submesh].push_back(base + s[mirrored ? i + 2 : i + 1]);
      submeshes[submesh].push_back(base + s[mirrored ? i + 1 : i + 2]);
    }
  MarkChanged();
}

std::shared_ptr<Mesh> Mesh::Box(const Vec3& size) {
  auto m = NewMesh("Box");
  const Vec3 h = size * 0.5f;
  for (int axis = 0; axis < 3; ++axis)
    for (int sign = -1; sign <= 1; sign += 2) {
      Vec3 n(0.0f);
      n[axis] = static_cast<float>(sign);
      // The two other axes in cyclic order: for axis 1 (Y) they are 2 (Z) and 0 (X). Corner signs
      // of -1 and 1 map to UV 0 and 1.
      const int u = (axis + 1) % 3, w = (axis + 2) % 3;
      auto corner = [&](float su, float sw) {
        Vec3 p = n * h[axis];
        p[u] = su * h[u];
        p[w] = sw * h[w];
        return V(p, n, Vec2(su * 0.5f + 0.5f, sw * 0.5f + 0.5f));
      };
      AddQuad(*m, corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1), true, n);
    }
  m->MarkChanged();
  return m;
}

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int segments, int rings, bool flat) {
  auto m = NewMesh("Sphere");
  // Fewer than 3 segments or 2 rings would enclose no volume. With 2 rings the latitudes are -90,
  // 0 and 90 degrees, a double cone.
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  std::vector<Vec2> profile;
  for (int r = 0; r <= rings; ++r) {
    const float a = -Math::kPi * 0.5f + Math::kPi * static_cast<float>(r) / static_cast<float>(rings);
    profile.emplace_back(std::cos(a) * radius, std::sin(a) * radius);
  }
  Revolve(*m, profile, segments, flat, [](const Vec3& p) { return glm::normalize(p + Vec3(0, 1e-9f, 0)); });
  m->MarkChanged();
  return m;
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments, bool flat) {
  auto m = NewMesh("Cylinder");
  segments = std::max(segments, 3);
  const float h = height * 0.5f;
  // The wall is a two-row profile with horizontal normals. Caps are added separately with their
  // own vertices, so the rim stays a hard edge even when the wall is smooth.
  Revolve(*m, {Vec2(radius, -h), Vec2(radius, h)}, segments, flat,
          [](const Vec3& p) { return glm::normalize(Vec3(p.x, 0, p.z)); });
  for (int s = 0; s < segments; ++s) {
    const float a0 = 2.0f * Math::kPi * static_cast<float>(s) / static_cast<float>(segments);
    const float a1 = 2.0f * Math::kPi * static_cast<float>(s + 1) / static_cast<float>(segments);
    for (float y : {-h, h}) {
      const Vec3 n(0, y > 0 ? 1.0f : -1.0f, 0);
      AddTriangle(*m, V(Vec3(0, y, 0), n, Vec2(0.5f)),
                  V(Vec3(std::cos(a0) * radius, y, std::sin(a0) * radius), n, Vec2(0.5f)),
                  V(Vec3(std::cos(a1) * radius, y, std::sin(a1) * radius), n, Vec2(0.5f)), true, n);
    }
  }
  m->MarkChanged();
  return m;
}

std::shared_ptr<Mesh> Mesh::Cone(float radius, float height, int segments) {
  auto m = NewMesh("Cone");
  segments = std::max(segments, 3);
  const float h = height * 0.5f;
  for (int s = 0; s < segments; ++s) {
    const float a0 = 2.0f * Math::kPi * static_cast<float>(s) / static_cast<float>(segments);
    const float a1 = 2.0f * Math::kPi * static_cast<float>(s + 1) / static_cast<float>(segments);
    const Vec3 p0(std::cos(a0) * radius, -h, std::sin(a0) * radius),
        p1(std::cos(a1) * radius, -h, std::sin(a1) * radius);
    const Vec3 apex(0, h, 0);
    // Only the side this points to matters, because flat shading replaces it with the facet's own
    // normal. The division means height must not be zero.
    const Vec3 out = glm::normalize(Vec3((p0 + p1).x, radius * radius / height, (p0 + p1).z));
    AddTriangle(*m, V(apex, out, Vec2(0.5f, 1)), V(p0, out, Vec2(0, 0)), V(p1, out, Vec2(1, 0)), true, out);
    const Vec3 down(0, -1, 0);
    AddTriangle(*m, V(Vec3(0, -h, 0), down, Vec2(0.5f)), V(p0, down, Vec2(0.5f)), V(p1, down, Vec2(0.5f)), true, down);
  }
  m->MarkChanged();
  return m;
}

std::shared_ptr<Mesh> Mesh::Capsule(float radius, float height, int segments, int rings) {
  auto m = NewMesh("Capsule");
  rings = std::max(rings, 1);
  // Half the length of the straight part: height 2 and radius 0.5 leave 0.5. When height is below
  // twice the radius it becomes 0 and the result is a sphere of that radius, taller than asked.
  const float half = std::max(height * 0.5f - radius, 0.0f);
  std::vector<Vec2> profile;
  for (int r = 0; r <= rings; ++r) {  // bottom cap
    const float a = -Math::kPi * 0.5f + Math::kPi * 0.5f * static_cast<float>(r) / static_cast<float>(rings);
    profile.emplace_back(std::cos(a) * radius, std::sin(a) * radius - half);
  }
  for (int r = 0; r <= rings; ++r) {  // top cap
    const float a = Math::kPi * 0.5f * static_cast<float>(r) / static_cast<float>(rings);
    profile.emplace_back(std::cos(a) * radius, std::sin(a) * radius + half);
  }
  Revolve(*m, profile, std::max(segments, 3), false, [half](const Vec3& p) {
    // Normals point away from the nearest point of the inner axis segment, which gives horizontal
    // ones on the wall and spherical ones on the caps.
    const Vec3 axis(0, Math::Clamp(p.y, -half, half), 0);
    return glm::normalize(p - axis + Vec3(0, 1e-9f, 0));
  });
  m->MarkChanged();
  return m;
}

std::shared_ptr<Mesh> Mesh::Plane(const Vec2& size, int subdivisions) {
  auto m = NewMesh("Plane");
  const int n = std::max(subdivisions, 1);
  const Vec3 up(0, 1, 0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      // Grid corner as a fraction of the size, centred: with 2 cells over 10 units, a = 1 gives u
      // = 0.5 and x = 0. size.y runs along Z.
      auto p = [&](int a, int b) {
        const float u = static_cast<float>(a) / static_cast<float>(n),
                    w = static_cast<float>(b) / static_cast<float>(n);
        return V(Vec3((u - 0.5f) * size.x, 0, (w - 0.5f) * size.y), up, Vec2(u, w));
      };
      AddQuad(*m, p(i, j), p(i + 1, j), p(i + 1, j + 1), p(i, j + 1), true, up);
    }
  m->MarkChanged();
  return m;
}

std::shared_ptr<Mesh> Mesh::Primitive(std::string_view shape) {
  static std::map<std::string, std::shared_ptr<Mesh>, std::less<>> cache;
  if (auto it = cache.find(shape); it != cache.end()) return it->second;
  std::shared_ptr<Mesh> m;
  if (shape == "Cube") m = Box();
  else if (shape == "Sphere") m = Sphere(0.5f, 16, 10, false);
  else if (shape == "Cylinder") m = Cylinder(0.5f, 2.0f, 16, false);
  else if (shape == "Cone") m = Cone(0.5f, 1.0f, 12);
  else if (shape == "Capsule") m = Capsule(0.5f, 2.0f, 16, 4);
  else if (shape == "Plane") m = Plane(Vec2(10.0f), 1);
  else if (shape == "Quad") m = Plane(Vec2(1.0f), 1);
  else return nullptr;
  // Builders set their own name, such as Box for Cube and Plane for Quad, so the requested one
  // replaces it. Unknown shapes have already returned uncached.
  m->name = std::string(shape);
  cache.emplace(std::string(shape), m);
  return m;
}

std::shared_ptr<Mesh> Mesh::LoadObj(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log::Error("[Mesh] cannot open {}", path);
    return nullptr;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return ParseObj(ss.str(), path);
}

// Works in a single pass, so a face can only refer to positions, normals and UVs listed above it.
// Any reported error discards the whole mesh; unknown tags are skipped, and empty text gives an
// empty mesh rather than null.
std::shared_ptr<Mesh> Mesh::ParseObj(std::string_view text, std::string name) {
  auto m = NewMesh(std::move(name));
  std::vector<Vec3> positions, normals;
  std::vector<Vec2> uvs;
  size_t current = 0;
  bool usedFirst = false;
  int lineNo = 0;
  auto bad = [&](std::string_view why) {
    Log::Error("[Mesh] {}:{}: {}", m->name, lineNo, why);
    return nullptr;
  };
  // Resolves an OBJ index (1-based, negative from the end); -1 when out of range.
  auto resolve = [](long i, size_t count) -> long {
    // With 8 entries, 1 gives 0, 8 gives 7 and -1 gives 7; 9, -9 and 0 all end at -1.
    if (i > 0 && static_cast<size_t>(i) <= count) return i - 1;
    if (i < 0 && static_cast<size_t>(-i) <= count) return static_cast<long>(count) + i;
    return -1;
  };
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(pos, end - pos));
    pos = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream ls(line);
    std::string tag;
    ls >> tag;
    if (tag == "v") {
      Vec3 p;
      if (!(ls >> p.x >> p.y >> p.z)) return bad("bad vertex");
      positions.push_back(p);
    } else if (tag == "vn") {
      Vec3 n;
      if (!(ls >> n.x >> n.y >> n.z)) return bad("bad normal");
      normals.push_back(n);
    } else if (tag == "vt") {
      Vec2 t;
      if (!(ls >> t.x >> t.y)) return bad("bad texture coordinate");
      uvs.push_back(t);
    } else if (tag == "usemtl") {
      // The first usemtl reuses sub-mesh 0 unless faces were already put there; each later one
      // opens a new sub-mesh, even for a repeated name, because the name is not read.
      if (usedFirst || !m->submeshes[current].empty()) {
        m->submeshes.emplace_back();
        current = m->submeshes.size() - 1;
      }
      usedFirst = true;
    } else if (tag == "f") {
      std::vector<MeshVertex> face;
      std::vector<bool> hasNormal;
      std::string item;
      while (ls >> item) {
        // 0 marks a missing part, since OBJ counts from 1. For 5//2 the middle part is empty and
        // stays 0, giving 5, 0, 2; a plain 7 leaves both others at 0.
        long idx[3] = {0, 0, 0};
        size_t start = 0;
        for (int k = 0; k < 3 && start <= item.size(); ++k) {
          const size_t slash = std::min(item.find('/', start), item.size());
          if (slash > start) {
            auto r = std::from_chars(item.data() + start, item.data() + slash, idx[k]);
            if (r.ec != std::errc()) return bad("bad face index");
          }
          start = slash + 1;
        }
        const long pi = resolve(idx[0], positions.size());
        if (pi < 0) return bad("face index out of range");
        MeshVertex v;
        v.position = positions[static_cast<size_t>(pi)];
        if (idx[1] != 0) {
          const long ti = resolve(idx[1], uvs.size());
          if (ti < 0) return bad("texture index out of range");
          v.uv = uvs[static_cast<size_t>(ti)];
        }
        bool n = false;
        if (idx[2] != 0) {
          const long ni = resolve(idx[2], normals.size());
          if (ni < 0) return bad("normal index out of range");
          v.normal = glm::normalize(normals[static_cast<size_t>(ni)]);
          n = true;
        }
        face.push_back(v);
        hasNormal.push_back(n);
      }
      if (face.size() < 3) return bad("face with fewer than three corners");
      // Fallback normal for corners without one, taken from the first three corners. The small Y
      // term yields straight up when these lie on a line.
      const Vec3 fn = glm::normalize(
          glm::cross(face[1].position - face[0].position, face[2].position - face[0].position) + Vec3(0, 1e-12f, 0));
      const auto base = static_cast<uint32_t>(m->vertices.size());
      for (size_t i = 0; i < face.size(); ++i) {
        if (!hasNormal[i]) face[i].normal = fn;
        m->vertices.push_back(face[i]);
      }
      // Fan around the first corner, which suits convex faces: a quad at base 12 gives 12, 13, 14
      // and 12, 14, 15.
      for (uint32_t i = 1; i + 1 < face.size(); ++i)
        m->submeshes[current].insert(m->submeshes[current].end(), {base, base + i, base + i + 1});
    }
  }
  m->MarkChanged();
  return m;
}

}  // namespace Engine

/*
 * Checks mesh building from three sides: generated primitives, merging with Append, and OBJ
 * parsing. The geometry tests rest on SignedVolume, which catches holes and flipped faces in a
 * single number. The parsing tests look at submesh sizes, or at a null result together with the
 * captured log.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"

using namespace Engine;

namespace {

// Signed volume from the triangles (divergence theorem): positive only when
// every face winds outward, and equal to the solid's volume when closed.
float SignedVolume(const Mesh& m) {
  double v = 0;
  for (auto& s : m.submeshes)
    for (size_t i = 0; i + 2 < s.size(); i += 3) {
      // Each triangle forms a tetrahedron with the origin, of signed volume a·(b×c)/6. In a closed
      // mesh the parts outside the solid cancel.
      const Vec3 a = m.vertices[s[i]].position, b = m.vertices[s[i + 1]].position, c = m.vertices[s[i + 2]].position;
      v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
  return static_cast<float>(v);
}

}  // namespace

TEST(Mesh, PrimitivesAreClosedWindOutwardAndHaveTheirVolume) {
  const float pi = Math::kPi;
  struct Case {
    const char* name;
    std::shared_ptr<Mesh> mesh;
    float volume;     // analytic
    float tolerance;  // faceting loses a little
  } cases[] = {
      {"box", Mesh::Box(Vec3(1, 2, 3)), 6.0f, 0.001f},
      {"sphere", Mesh::Sphere(1.0f, 32, 16, true), 4.0f / 3.0f * pi, 0.05f},
      {"cylinder", Mesh::Cylinder(1.0f, 2.0f, 32, true), 2.0f * pi, 0.03f},
      {"cone", Mesh::Cone(1.0f, 3.0f, 32), pi, 0.03f},
      {"capsule", Mesh::Capsule(0.5f, 2.0f, 32, 8), pi * 0.25f * 1.0f + 4.0f / 3.0f * pi * 0.125f, 0.04f},
  };
  // The tolerance is a fraction of the volume. The capsule's 2.0 is its full height: less two 0.5
  // caps, a cylinder of height 1 remains, plus one whole sphere.
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    const float v = SignedVolume(*c.mesh);
    EXPECT_NEAR(v, c.volume, c.volume * c.tolerance);
    // Vertex normals agree with the face winding.
    for (auto& s : c.mesh->submeshes)
      for (size_t i = 0; i + 2 < s.size(); i += 3) {
        const auto& a = c.mesh->vertices[s[i]];
        const Vec3 n = glm::cross(c.mesh->vertices[s[i + 1]].position - a.position,
                                  c.mesh->vertices[s[i + 2]].position - a.position);
        // Only the sign matters, so the cross product is not normalised. A triangle of zero area
        // gives 0 and fails too.
        ASSERT_GT(glm::dot(n, a.normal), 0.0f) << "triangle " << i / 3;
      }
  }
}

TEST(Mesh, AppendKeepsWindingUnderMirroringAndAddsSubmeshes) {
  Mesh m;
  m.submeshes.resize(1);
  // Scaling x by -1 reverses the winding, so Append has to swap it back. Otherwise this box would
  // count as -1 and the total would be 0, not 2.
  m.Append(*Mesh::Box(), glm::scale(Mat4(1.0f), Vec3(-1, 1, 1)), 0);
  m.Append(*Mesh::Box(), glm::translate(Mat4(1.0f), Vec3(3, 0, 0)), 2);
  EXPECT_EQ(m.submeshes.size(), 3u);
  EXPECT_NEAR(SignedVolume(m), 2.0f, 1e-4f);
  EXPECT_NEAR(m.GetBounds().Max().x, 3.5f, 1e-5f);
}

TEST(Mesh, ObjFacesBecomeTrianglesPerMaterial) {
  const char* text =
      "# a quad and a triangle\n"
      "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
      "vn 0 0 -1\n"
      "usemtl Paint\n"
      "f 1//1 2//1 3//1 4//1\n"
      "usemtl Glass\n"
      "f -4 -3 -2\n";
  auto m = Mesh::ParseObj(text);
  ASSERT_TRUE(m);
  ASSERT_EQ(m->submeshes.size(), 2u);
  // The quad splits into two triangles, hence 6 indices. Negative indices count back from the
  // newest vertex, so with four vertices -4 -3 -2 means 1 2 3.
  EXPECT_EQ(m->submeshes[0].size(), 6u);
  EXPECT_EQ(m->submeshes[1].size(), 3u);
  EXPECT_FLOAT_EQ(m->vertices[0].normal.z, -1.0f);
}

TEST(Mesh, BadObjIsRefusedWithItsLine) {
  LogCapture log;
  for (const char* text :
       {"v 0 0 0\nf 1 2 3\n", "v 0 0 0\nv 1 0 0\nf 1 2\n", "v 0 0\n", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/x 2 3\n"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Mesh::ParseObj(text, "bad.obj"), nullptr);
  }
  EXPECT_TRUE(log.Contains("bad.obj:2"));
  EXPECT_EQ(Mesh::LoadObj("/nonexistent/car.obj"), nullptr);
}

#include "engine/render/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/Shaders.h"
#include "engine/render/Sky.h"
#include "engine/render/Window.h"
#include "engine/render/WorldLabel.h"

namespace Engine {

namespace {

constexpr int kMaxLights = 8;
constexpr int kShadowSize = 2048;
constexpr float kShadowRadius = 40.0f;  // metres around the view covered by the sun's shadow

struct GpuVertex {
  Vec3 position;
  Vec3 normal;
  Vec3 smoothNormal;
};

struct Instance {
  Mat4 model;
  Vec4 color;
  Vec4 emission;  // rgb, smoothness in a
};

struct GpuMesh {
  std::weak_ptr<Mesh> source;
  uint32_t version = 0;
  GLuint vao = 0, vbo = 0, ibo = 0;
  std::vector<std::pair<uint32_t, uint32_t>> ranges;  // first index, count per sub-mesh
  Bounds bounds;
  size_t triangles = 0;
};

struct Program {
  GLuint id = 0;
  std::unordered_map<std::string, GLint> uniforms;
  GLint U(const char* name) {
    auto it = uniforms.find(name);
    if (it != uniforms.end()) return it->second;
    const GLint loc = glGetUniformLocation(id, name);
    uniforms.emplace(name, loc);
    return loc;
  }
};

GLuint CompileStage(GLenum stage, const char* prefix, const char* source) {
  const GLuint s = glCreateShader(stage);
  const char* parts[] = {prefix, source};
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::Error("[Renderer] shader does not compile: {}", log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

bool Build(Program& p, bool gles, const char* vs, const char* fs) {
  const char* prefix = Shaders::Prefix(gles);
  const GLuint v = CompileStage(GL_VERTEX_SHADER, prefix, vs);
  const GLuint f = CompileStage(GL_FRAGMENT_SHADER, prefix, fs);
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return false;
  }
  p.id = glCreateProgram();
  glAttachShader(p.id, v);
  glAttachShader(p.id, f);
  glLinkProgram(p.id);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
    Log::Error("[Renderer] shader does not link: {}", log);
    return false;
  }
  return true;
}

void SetVec3(Program& p, const char* name, const Vec3& v) { glUniform3f(p.U(name), v.x, v.y, v.z); }
void SetMat4(Program& p, const char* name, const Mat4& m) { glUniformMatrix4fv(p.U(name), 1, GL_FALSE, &m[0][0]); }

// Averaged normals of corners that share a position, so an outline pushed
// along them stays closed at hard edges.
std::vector<Vec3> SmoothNormals(const Mesh& mesh) {
  struct Key {
    int32_t x, y, z;
    bool operator==(const Key&) const = default;
  };
  struct Hash {
    size_t operator()(const Key& k) const {
      return std::hash<int64_t>()((int64_t(k.x) * 73856093) ^ (int64_t(k.y) * 19349663) ^ (int64_t(k.z) * 83492791));
    }
  };
  auto key = [](const Vec3& p) {
    return Key{int32_t(std::lround(p.x * 1e4f)), int32_t(std::lround(p.y * 1e4f)), int32_t(std::lround(p.z * 1e4f))};
  };
  std::unordered_map<Key, Vec3, Hash> sums;
  for (auto& v : mesh.vertices) sums[key(v.position)] += v.normal;
  std::vector<Vec3> out;
  out.reserve(mesh.vertices.size());
  for (auto& v : mesh.vertices) {
    const Vec3 s = sums[key(v.position)];
    out.push_back(glm::length(s) > 1e-6f ? glm::normalize(s) : v.normal);
  }
  return out;
}

// Plane-sphere test against the six frustum planes of a view-projection.
struct Frustum {
  Vec4 planes[6];
  explicit Frustum(const Mat4& m) {
    const Mat4 t = glm::transpose(m);
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
    for (auto& p : planes) p /= glm::length(Vec3(p));
  }
  bool Visible(const Vec3& c, float r) const {
    for (auto& p : planes)
      if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    return true;
  }
};

struct Batch {
  GpuMesh* mesh = nullptr;
  size_t submesh = 0;
  std::vector<Instance> instances;
};

struct Outlined {
  GpuMesh* mesh;
  Mat4 model;
  Color color;
  float width;
};

struct LabelTexture {
  GLuint tex = 0;
  int width = 0, height = 0;
  std::string text;
  int pixelHeight = 0;
  bool used = false;
};

}  // namespace

struct Renderer::Impl {
  Window* window = nullptr;
  bool gles = false;
  bool shadowsEnabled = true;
  Program lit, shadow, outline, sky, particle, ui;
  GLuint instanceVbo = 0;
  size_t instanceCapacity = 0;
  GLuint shadowFbo = 0, shadowTex = 0;
  GLuint emptyVao = 0;
  GLuint quadVao = 0, quadVbo = 0, particleVbo = 0;
  GLuint uiVao = 0, uiVbo = 0, uiIbo = 0, whiteTex = 0;
  std::unordered_map<const Mesh*, GpuMesh> meshes;
  std::map<std::pair<const GpuMesh*, size_t>, Batch> batches;
  std::vector<Outlined> outlined;
  struct UiTexture {
    GLuint tex = 0;
    uint32_t version = 0;
    bool used = false;
  };
  std::unordered_map<uint32_t, UiTexture> uiTextures;
  std::unordered_map<const WorldLabel*, LabelTexture> labels;
  OverlayProvider overlay;
  std::function<void()> debugHook;
  TextRasterizer rasterizer;
  Mat4 lightViewProj{1.0f};
  RenderStats* stats = nullptr;

  bool Init();
  void Shutdown();
  GpuMesh* Upload(const std::shared_ptr<Mesh>& mesh);
  void Collect(const Camera* cam, const Frustum* frustum, bool forShadow);
  void DrawBatches(Program& p, bool countStats);
  void BindInstances(const std::vector<Instance>& inst);
  void ShadowPass(const Camera& cam, const Sky& sky);
  void DrawCamera(Camera& cam, Sky& sky, int w, int h, bool first);
  void DrawSky(const Camera& cam, const Sky& sky);
  void DrawOutlines(const Mat4& viewProj, int w, int h);
  void DrawParticles(const Camera& cam, const Mat4& viewProj);
  void DrawLabels(const Camera& cam, const Mat4& viewProj);
  void DrawUi(const UI::UiDrawList& list, int w, int h);
};

bool Renderer::Impl::Init() {
  gles = window->IsGles();
  if (!Build(lit, gles, Shaders::kLitVertex, Shaders::kLitFragment) ||
      !Build(shadow, gles, Shaders::kShadowVertex, Shaders::kShadowFragment) ||
      !Build(outline, gles, Shaders::kOutlineVertex, Shaders::kFlatFragment) ||
      !Build(sky, gles, Shaders::kSkyVertex, Shaders::kSkyFragment) ||
      !Build(particle, gles, Shaders::kParticleVertex, Shaders::kParticleFragment) ||
      !Build(ui, gles, Shaders::kUiVertex, Shaders::kUiFragment))
    return false;
  glGenBuffers(1, &instanceVbo);
  glGenVertexArrays(1, &emptyVao);

  // Sun shadow map with hardware depth compare.
  glGenTextures(1, &shadowTex);
  glBindTexture(GL_TEXTURE_2D, shadowTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Log::Warning("[Renderer] no shadow map on this device");
    shadowsEnabled = false;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  // Billboard quad for particles and labels.
  const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
  glGenVertexArrays(1, &quadVao);
  glGenBuffers(1, &quadVbo);
  glGenBuffers(1, &particleVbo);
  glBindVertexArray(quadVao);
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
  glVertexAttribDivisor(1, 1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
  glVertexAttribDivisor(2, 1);

  // UI triangles.
  glGenVertexArrays(1, &uiVao);
  glGenBuffers(1, &uiVbo);
  glGenBuffers(1, &uiIbo);
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UI::UiVertex), reinterpret_cast<void*>(offsetof(UI::UiVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UI::UiVertex), reinterpret_cast<void*>(offsetof(UI::UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UI::UiVertex), reinterpret_cast<void*>(offsetof(UI::UiVertex, color)));
  glBindVertexArray(0);

  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTex);
  glBindTexture(GL_TEXTURE_2D, whiteTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return true;
}

void Renderer::Impl::Shutdown() {
  for (auto& [k, m] : meshes) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  meshes.clear();
  batches.clear();
  for (auto& [k, t] : uiTextures) glDeleteTextures(1, &t.tex);
  uiTextures.clear();
  for (auto& [k, t] : labels) glDeleteTextures(1, &t.tex);
  labels.clear();
  for (Program* p : {&lit, &shadow, &outline, &sky, &particle, &ui})
    if (p->id) glDeleteProgram(p->id);
  GLuint buffers[] = {instanceVbo, quadVbo, particleVbo, uiVbo, uiIbo};
  glDeleteBuffers(5, buffers);
  GLuint vaos[] = {emptyVao, quadVao, uiVao};
  glDeleteVertexArrays(3, vaos);
  GLuint textures[] = {shadowTex, whiteTex};
  glDeleteTextures(2, textures);
  glDeleteFramebuffers(1, &shadowFbo);
}

GpuMesh* Renderer::Impl::Upload(const std::shared_ptr<Mesh>& mesh) {
  GpuMesh& g = meshes[mesh.get()];
  if (g.vao && g.version == mesh->Version() && !g.source.expired()) return &g;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
  }
  g.source = mesh;
  g.version = mesh->Version();
  g.bounds = mesh->GetBounds();
  g.triangles = mesh->TriangleCount();
  const auto smooth = SmoothNormals(*mesh);
  std::vector<GpuVertex> verts(mesh->vertices.size());
  for (size_t i = 0; i < verts.size(); ++i) verts[i] = {mesh->vertices[i].position, mesh->vertices[i].normal, smooth[i]};
  std::vector<uint32_t> indices;
  g.ranges.clear();
  for (auto& s : mesh->submeshes) {
    g.ranges.emplace_back(static_cast<uint32_t>(indices.size()), static_cast<uint32_t>(s.size()));
    indices.insert(indices.end(), s.begin(), s.end());
  }
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(GpuVertex)), verts.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
               GL_STATIC_DRAW);
  for (GLuint a = 0; a < 3; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribPointer(a, 3, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<void*>(a * sizeof(Vec3)));
  }
  for (GLuint a = 3; a <= 8; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  return &g;
}

void Renderer::Impl::Collect(const Camera* cam, const Frustum* frustum, bool forShadow) {
  for (auto& [k, b] : batches) b.instances.clear();
  outlined.clear();
  const Vec3 shadowCentre = cam ? cam->GetTransform()->Position() : Vec3(0.0f);
  for (MeshRenderer* r : RenderList<MeshRenderer>::Items()) {
    if (forShadow && !r->CastShadows()) continue;
    GameObject* go = r->GetGameObject();
    if (cam && !forShadow && !((cam->CullingMask() >> (go->Layer() & 31)) & 1)) continue;
    MeshFilter* f = r->Filter();
    if (!f) continue;
    const auto& mesh = f->GetMesh();
    if (!mesh || mesh->vertices.empty()) continue;
    const Mat4& model = go->GetTransform()->LocalToWorldMatrix();
    const Bounds& b = mesh->GetBounds();
    const Vec3 centre = Vec3(model * Vec4(b.Center(), 1.0f));
    const Vec3 s = go->GetTransform()->LossyScale();
    const float radius = glm::length(b.Extents()) * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
    if (frustum && !frustum->Visible(centre, radius)) continue;
    if (forShadow && glm::length(centre - shadowCentre) > kShadowRadius * 2.0f + radius) continue;
    GpuMesh* g = Upload(mesh);
    const auto& mats = r->Materials();
    const Material* lastSurface = nullptr;
    size_t slot = 0;
    for (size_t i = 0; i < g->ranges.size(); ++i) {
      // Sub-mesh i takes the i-th surface material; outline materials take no sub-mesh.
      const Material* m = nullptr;
      while (slot < mats.size() && mats[slot].IsOutline()) ++slot;
      if (slot < mats.size()) m = &mats[slot++];
      if (!m) m = lastSurface;
      lastSurface = m;
      if (g->ranges[i].second == 0) continue;
      Instance inst;
      inst.model = model;
      inst.color = m ? m->color : Color(1.0f);
      inst.emission = Vec4(m && m->emission ? Vec3(m->emissionColor) : Vec3(0.0f), m ? m->smoothness : 0.3f);
      Batch& batch = batches[{g, i}];
      batch.mesh = g;
      batch.submesh = i;
      batch.instances.push_back(inst);
    }
    if (!forShadow)
      for (auto& m : mats)
        if (m.IsOutline()) {
          outlined.push_back({g, model, m.color, m.GetFloat("_OutlineWidth", 4.0f)});
          break;
        }
  }
}

void Renderer::Impl::BindInstances(const std::vector<Instance>& inst) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  const size_t bytes = inst.size() * sizeof(Instance);
  if (bytes > instanceCapacity) {
    instanceCapacity = std::max(bytes, instanceCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), inst.data());
  for (GLuint a = 0; a < 4; ++a)
    glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(a * sizeof(Vec4)));
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(offsetof(Instance, color)));
  glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(offsetof(Instance, emission)));
}

void Renderer::Impl::DrawBatches(Program&, bool countStats) {
  for (auto& [k, b] : batches) {
    if (b.instances.empty()) continue;
    glBindVertexArray(b.mesh->vao);
    BindInstances(b.instances);
    const auto [first, count] = b.mesh->ranges[b.submesh];
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(static_cast<uintptr_t>(first) * sizeof(uint32_t)),
                            static_cast<GLsizei>(b.instances.size()));
    ++stats->drawCalls;
    if (countStats) {
      stats->instances += static_cast<int>(b.instances.size());
      stats->triangles += static_cast<int>(count / 3 * b.instances.size());
    }
  }
  glBindVertexArray(0);
}

void Renderer::Impl::ShadowPass(const Camera& cam, const Sky& sky) {
  const Transform* t = cam.GetTransform();
  Vec3 centre = t->Position() + t->Forward() * (kShadowRadius * 0.6f);
  const Vec3 dir = sky.SunDirection();
  const Vec3 up = std::abs(dir.y) > 0.99f ? Math::kForward : Math::kUp;
  Mat4 view = glm::lookAtLH(Vec3(0.0f), dir, up);
  // Snap the centre to whole texels so shadows do not crawl as the camera moves.
  const float texel = 2.0f * kShadowRadius / kShadowSize;
  Vec3 ls = Vec3(view * Vec4(centre, 1.0f));
  ls.x = std::floor(ls.x / texel) * texel;
  ls.y = std::floor(ls.y / texel) * texel;
  centre = Vec3(glm::inverse(view) * Vec4(ls, 1.0f));
  view = glm::lookAtLH(centre - dir * 150.0f, centre, up);
  const Mat4 proj = glm::orthoLH_NO(-kShadowRadius, kShadowRadius, -kShadowRadius, kShadowRadius, 1.0f, 300.0f);
  lightViewProj = proj * view;

  Collect(&cam, nullptr, true);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glViewport(0, 0, kShadowSize, kShadowSize);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_CULL_FACE);  // thin parts (planes, panels) still cast
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.0f);
  glUseProgram(shadow.id);
  SetMat4(shadow, "uViewProj", lightViewProj);
  DrawBatches(shadow, false);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::Impl::DrawSky(const Camera& cam, const Sky& s) {
  glUseProgram(sky.id);
  SetMat4(sky, "uInvViewProj", glm::inverse(cam.ProjectionMatrix() * cam.ViewMatrix()));
  SetVec3(sky, "uZenith", Vec3(s.ZenithColor()));
  SetVec3(sky, "uHorizon", Vec3(s.HorizonColor()));
  SetVec3(sky, "uGround", Vec3(s.FogColor()) * 0.8f);
  SetVec3(sky, "uSunColor", Vec3(s.SunColor()));
  glm::vec3 toSun = -s.SunDirection();
  SetVec3(sky, "uToSun", toSun);
  glUniform1f(sky.U("uSunVisible"), Math::Clamp01(s.SunHeight() * 8.0f + 0.6f));
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats->drawCalls;
  glDepthMask(GL_TRUE);
}

void Renderer::Impl::DrawOutlines(const Mat4& viewProj, int w, int h) {
  if (outlined.empty()) return;
  stats->outlined += static_cast<int>(outlined.size());
  glEnable(GL_STENCIL_TEST);
  glStencilMask(0xFF);
  glClear(GL_STENCIL_BUFFER_BIT);
  glUseProgram(outline.id);
  SetMat4(outline, "uViewProj", viewProj);
  glUniform2f(outline.U("uViewport"), static_cast<float>(w), static_cast<float>(h));
  glDisable(GL_CULL_FACE);
  for (const Outlined& o : outlined) {
    std::vector<Instance> one{{o.model, o.color, Vec4(0.0f)}};
    glBindVertexArray(o.mesh->vao);
    BindInstances(one);
    const auto total = static_cast<GLsizei>(o.mesh->triangles * 3);
    // 1. mark the object's own pixels, 2. fill the grown silhouette around them.
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glUniform1f(outline.U("uWidth"), 0.0f);
    glDrawElementsInstanced(GL_TRIANGLES, total, GL_UNSIGNED_INT, nullptr, 1);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glUniform1f(outline.U("uWidth"), o.width);
    glDrawElementsInstanced(GL_TRIANGLES, total, GL_UNSIGNED_INT, nullptr, 1);
    stats->drawCalls += 2;
    glClear(GL_STENCIL_BUFFER_BIT);
  }
  glBindVertexArray(0);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
}

void Renderer::Impl::DrawParticles(const Camera& cam, const Mat4& viewProj) {
  std::vector<float> glow, blend;
  for (ParticleEffect* e : RenderList<ParticleEffect>::Items()) {
    auto& out = e->Additive() ? glow : blend;
    for (auto& p : e->Particles()) {
      const Color c = e->ColorOf(p);
      out.insert(out.end(), {p.position.x, p.position.y, p.position.z, e->Size(p), c.r, c.g, c.b, c.a});
    }
  }
  if (glow.empty() && blend.empty()) return;
  glUseProgram(particle.id);
  SetMat4(particle, "uViewProj", viewProj);
  SetVec3(particle, "uCameraRight", cam.GetTransform()->Right());
  SetVec3(particle, "uCameraUp", cam.GetTransform()->Up());
  glUniform1f(particle.U("uAspect"), 1.0f);
  glUniform1f(particle.U("uTextured"), 0.0f);
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(quadVao);
  for (int pass = 0; pass < 2; ++pass) {
    auto& data = pass == 0 ? blend : glow;
    if (data.empty()) continue;
    if (pass == 0) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    else glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(data.size() / 8));
    ++stats->drawCalls;
    stats->particles += static_cast<int>(data.size() / 8);
  }
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void Renderer::Impl::DrawLabels(const Camera& cam, const Mat4& viewProj) {
  auto& items = RenderList<WorldLabel>::Items();
  for (auto& [k, l] : labels) l.used = false;
  if (!rasterizer || items.empty()) return;
  glUseProgram(particle.id);
  SetMat4(particle, "uViewProj", viewProj);
  SetVec3(particle, "uCameraRight", cam.GetTransform()->Right());
  SetVec3(particle, "uCameraUp", cam.GetTransform()->Up());
  glUniform1f(particle.U("uTextured"), 1.0f);
  glUniform1i(particle.U("uTexture"), 0);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(quadVao);
  for (WorldLabel* w : items) {
    if (w->GetText().empty()) continue;
    LabelTexture& lt = labels[w];
    lt.used = true;
    const int px = 48;
    if (!lt.tex || lt.text != w->GetText() || lt.pixelHeight != px) {
      TextBitmap bmp = rasterizer(w->GetText(), px);
      if (bmp.width <= 0 || bmp.height <= 0 || bmp.alpha.size() < size_t(bmp.width) * size_t(bmp.height)) continue;
      if (!lt.tex) glGenTextures(1, &lt.tex);
      glBindTexture(GL_TEXTURE_2D, lt.tex);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, bmp.width, bmp.height, 0, GL_RED, GL_UNSIGNED_BYTE, bmp.alpha.data());
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      lt.width = bmp.width;
      lt.height = bmp.height;
      lt.text = w->GetText();
      lt.pixelHeight = px;
    }
    glBindTexture(GL_TEXTURE_2D, lt.tex);
    const Color c = w->GetColor();
    const Vec3 p = w->GetTransform()->Position();
    const float height = w->Size() * static_cast<float>(lt.height) / static_cast<float>(px);
    const float data[8] = {p.x, p.y, p.z, height, c.r, c.g, c.b, c.a};
    glUniform1f(particle.U("uAspect"), static_cast<float>(lt.width) / static_cast<float>(lt.height));
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof data, data, GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, 1);
    ++stats->drawCalls;
  }
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  // Labels gone since the last frame free their textures.
  for (auto it = labels.begin(); it != labels.end();)
    if (!it->second.used) {
      glDeleteTextures(1, &it->second.tex);
      it = labels.erase(it);
    } else {
      ++it;
    }
}

void Renderer::Impl::DrawCamera(Camera& cam, Sky& s, int w, int h, bool first) {
  const Mat4 viewProj = cam.ProjectionMatrix() * cam.ViewMatrix();
  glViewport(0, 0, w, h);
  switch (cam.ClearFlags()) {
    case CameraClear::Sky:
    case CameraClear::SolidColor: {
      const Color bg = cam.BackgroundColor();
      glClearColor(bg.r, bg.g, bg.b, 1.0f);
      glDepthMask(GL_TRUE);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
      if (cam.ClearFlags() == CameraClear::Sky) DrawSky(cam, s);
      break;
    }
    case CameraClear::DepthOnly:
      glDepthMask(GL_TRUE);
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClear::Nothing:
      break;
  }
  const bool shadows = shadowsEnabled && first;
  if (shadows) {
    ShadowPass(cam, s);
    glViewport(0, 0, w, h);
  }
  const Frustum frustum(viewProj);
  Collect(&cam, &frustum, false);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // left-handed world: outward faces wind clockwise on screen
  glUseProgram(lit.id);
  SetMat4(lit, "uViewProj", viewProj);
  SetMat4(lit, "uLightViewProj", lightViewProj);
  SetVec3(lit, "uCameraPos", cam.GetTransform()->Position());
  SetVec3(lit, "uSunDir", s.SunDirection());
  SetVec3(lit, "uSunColor", Vec3(s.SunColor()) * s.SunIntensity());
  SetVec3(lit, "uAmbientSky", Vec3(s.AmbientSkyColor()));
  SetVec3(lit, "uAmbientGround", Vec3(s.AmbientGroundColor()));
  glUniform1f(lit.U("uShadowOn"), shadows ? 1.0f : 0.0f);
  glUniform1f(lit.U("uShadowTexel"), 1.0f / kShadowSize);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shadowTex);
  glUniform1i(lit.U("uShadowMap"), 0);
  const FogSettings& fog = s.fog;
  SetVec3(lit, "uFogColor", Vec3(s.FogColor()));
  glUniform4f(lit.U("uFog"), static_cast<float>(fog.mode), fog.density, fog.start, fog.end);

  // The nearest point and spot lights.
  const Vec3 eye = cam.GetTransform()->Position();
  std::vector<std::pair<float, Light*>> near;
  for (Light* l : RenderList<Light>::Items()) {
    if (l->Type() == LightType::Directional || l->Intensity() <= 0) continue;
    const float d = glm::length(l->GetTransform()->Position() - eye) - l->Range();
    near.emplace_back(d, l);
  }
  std::sort(near.begin(), near.end(), [](auto& a, auto& b) { return a.first < b.first; });
  const int count = std::min<int>(kMaxLights, static_cast<int>(near.size()));
  Vec4 pos[kMaxLights], col[kMaxLights], dir[kMaxLights];
  for (int i = 0; i < count; ++i) {
    Light* l = near[static_cast<size_t>(i)].second;
    const Transform* lt = l->GetTransform();
    pos[i] = Vec4(lt->Position(), std::max(l->Range(), 0.01f));
    col[i] = Vec4(Vec3(l->GetColor()) * l->Intensity(), l->Type() == LightType::Spot ? 2.0f : 1.0f);
    dir[i] = Vec4(lt->Forward(), std::cos(glm::radians(std::clamp(l->SpotAngle(), 1.0f, 179.0f) * 0.5f)));
  }
  glUniform1i(lit.U("uLightCount"), count);
  if (count > 0) {
    glUniform4fv(lit.U("uLightPos"), count, &pos[0][0]);
    glUniform4fv(lit.U("uLightColor"), count, &col[0][0]);
    glUniform4fv(lit.U("uLightDir"), count, &dir[0][0]);
  }
  stats->lights = std::max(stats->lights, count);
  DrawBatches(lit, true);
  glDisable(GL_CULL_FACE);
  DrawOutlines(viewProj, w, h);
  DrawParticles(cam, viewProj);
  DrawLabels(cam, viewProj);
}

void Renderer::Impl::DrawUi(const UI::UiDrawList& list, int w, int h) {
  if (list.commands.empty() || list.vertices.empty()) return;
  for (auto& [k, t] : uiTextures) t.used = false;
  glUseProgram(ui.id);
  glUniform2f(ui.U("uScreen"), static_cast<float>(w), static_cast<float>(h));
  glUniform1i(ui.U("uTexture"), 0);
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_SCISSOR_TEST);
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(UI::UiVertex)), list.vertices.data(),
               GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices.size() * sizeof(uint32_t)), list.indices.data(),
               GL_STREAM_DRAW);
  for (const UI::UiDrawCommand& c : list.commands) {
    if (c.indexCount == 0 || static_cast<size_t>(c.firstIndex) + c.indexCount > list.indices.size()) continue;
    GLuint tex = whiteTex;
    const UI::UiImage* img = c.image;
    if (img && img->id != 0 && img->width > 0 && img->height > 0 &&
        img->rgba.size() >= static_cast<size_t>(img->width) * static_cast<size_t>(img->height) * 4) {
      auto& t = uiTextures[img->id];
      if (!t.tex || t.version != img->version) {
        if (!t.tex) glGenTextures(1, &t.tex);
        glBindTexture(GL_TEXTURE_2D, t.tex);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img->width, img->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img->rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        t.version = img->version;
      }
      t.used = true;
      tex = t.tex;
    }
    glBindTexture(GL_TEXTURE_2D, tex);
    // Clip rectangles come top-left based; GL scissors from the bottom.
    const float cx = std::max(0.0f, c.clip.x), cy = std::max(0.0f, c.clip.y);
    const float cw = std::min(c.clip.z, static_cast<float>(w) - cx), ch = std::min(c.clip.w, static_cast<float>(h) - cy);
    if (cw <= 0 || ch <= 0) continue;
    glScissor(static_cast<GLint>(cx), static_cast<GLint>(static_cast<float>(h) - cy - ch), static_cast<GLsizei>(cw),
              static_cast<GLsizei>(ch));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(c.firstIndex) * sizeof(uint32_t)));
    ++stats->drawCalls;
  }
  glBindVertexArray(0);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
}

// ---------------------------------------------------------------- Renderer

Renderer::Renderer() : impl_(std::make_unique<Impl>()) { impl_->stats = &stats_; }

Renderer::~Renderer() { Detach(); }

bool Renderer::Attach(Window* window) {
  Detach();
  if (!window || !window->IsOpen()) return false;
  impl_->window = window;
  if (!impl_->Init()) {
    Detach();
    return false;
  }
  return true;
}

void Renderer::Detach() {
  if (!impl_->window) return;
  impl_->Shutdown();
  impl_->window = nullptr;
}

bool Renderer::IsAttached() const { return impl_->window != nullptr; }

void Renderer::SetOverlayProvider(OverlayProvider provider) { impl_->overlay = std::move(provider); }
void Renderer::SetDebugDrawHook(std::function<void()> hook) { impl_->debugHook = std::move(hook); }
void Renderer::SetTextRasterizer(TextRasterizer rasterizer) { impl_->rasterizer = std::move(rasterizer); }
void Renderer::SetShadowsEnabled(bool on) { impl_->shadowsEnabled = on; }

void Renderer::Render() {
  Impl& m = *impl_;
  if (!m.window) return;
  stats_ = {};
  const int w = m.window->Width(), h = m.window->Height();
  if (w <= 0 || h <= 0) return;
  Camera::SetScreenSize(w, h);
  Sky& sky = Runtime::Get().Service<Sky>();

  // Meshes no longer alive give back their buffers.
  for (auto it = m.meshes.begin(); it != m.meshes.end();)
    if (it->second.source.expired()) {
      for (auto b = m.batches.begin(); b != m.batches.end();)
        b = b->first.first == &it->second ? m.batches.erase(b) : std::next(b);
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      it = m.meshes.erase(it);
    } else {
      ++it;
    }

  auto cameras = Camera::AllCameras();
  if (cameras.empty()) {
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  bool first = true;
  for (Camera* c : cameras) {
    m.DrawCamera(*c, sky, w, h, first);
    first = false;
  }
  if (m.overlay)
    if (const UI::UiDrawList* list = m.overlay(w, h)) m.DrawUi(*list, w, h);
  if (m.debugHook) m.debugHook();
}

}  // namespace Engine

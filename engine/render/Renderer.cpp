/*
 * Turns a prepared RenderFrame into OpenGL or OpenGL ES calls and owns the GL objects this takes.
 * Attach builds the programs, the shared buffers and the shadow map; from then on Render has the
 * frame prepared, drops the buffers of dead meshes, runs DrawCamera for each view and ends with
 * the UI and the debug hook. Mesh buffers are filled on first use by Upload, while instance data
 * passes through one shared buffer that UploadInstances refills and PointInstances aims at a
 * batch. GL state carries over between passes, so their order matters: particles and labels, for
 * instance, rely on the depth test being left on.
 */
#include "engine/render/Renderer.h"

#include "engine/render/GlApi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/FramePreparer.h"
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

// Upload finds attribute a at byte a * sizeof(Vec3), so these three must stay packed and in this
// order, matching shader locations 0, 1 and 2. With 4-byte floats the offsets are 0, 12 and 24.
struct GpuVertex {
  Vec3 position;
  Vec3 normal;
  Vec3 smoothNormal;
};

// GL copy of one Mesh, cached by Upload. The VAO remembers the vertex layout and index buffer; the
// instance attributes are aimed again for each draw by PointInstances.
struct GpuMesh {
  // Weak, so the cache never keeps a mesh alive. Once expired, the entry is stale even if a new
  // mesh has been allocated at the same address.
  std::weak_ptr<Mesh> source;
  uint32_t version = 0;
  GLuint vao = 0, vbo = 0, ibo = 0;
  std::vector<std::pair<uint32_t, uint32_t>> ranges;  // first index, count per sub-mesh
  Bounds bounds;
  // All sub-meshes together; DrawOutlines draws triangles * 3 indices in one go instead of walking
  // the ranges.
  size_t triangles = 0;
};

// A linked shader program with its uniform locations looked up by name once and then remembered.
struct Program {
  GLuint id = 0;
  std::unordered_map<std::string, GLint> uniforms;
  GLint U(const char* name) {
    auto it = uniforms.find(name);
    if (it != uniforms.end()) return it->second;
    const GLint loc = glGetUniformLocation(id, name);
    // A name the linker dropped gives -1, which is cached too. GL ignores glUniform calls on
    // location -1, so callers need not test for it.
    uniforms.emplace(name, loc);
    return loc;
  }
};

// Returns the shader, or 0 after logging the compiler's message. GL joins the two strings in
// order, so the prefix for desktop or ES stands ahead of the source they share.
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
  // Shaders attached to a program are only marked here; GL frees them when the program goes.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
    Log::Error("[Renderer] shader does not link: {}", log);
    // p.id keeps the failed program. Attach answers a failed Init with Detach, whose Shutdown
    // deletes it.
    return false;
  }
  return true;
}

// Both setters write to the program in use, so glUseProgram must have been called for p first; the
// location alone does not select the program.
void SetVec3(Program& p, const char* name, const Vec3& v) { glUniform3f(p.U(name), v.x, v.y, v.z); }
// GLM stores matrices by column, as GL expects, hence GL_FALSE for transpose.
void SetMat4(Program& p, const char* name, const Mat4& m) { glUniformMatrix4fv(p.U(name), 1, GL_FALSE, &m[0][0]); }

// Averaged normals of corners that share a position, so an outline pushed
// along them stays closed at hard edges.
std::vector<Vec3> SmoothNormals(const Mesh& mesh) {
  // Positions are compared as whole numbers of 1/10000 unit, so corners that differ only by
  // rounding noise mostly meet: x = 1.00001 and x = 1.00004 both become 10000, while 1.00006
  // becomes 10001.
  struct Key {
    int32_t x, y, z;
    bool operator==(const Key&) const = default;
  };
  struct Hash {
    size_t operator()(const Key& k) const {
      // The products are taken in 64 bits, where a 32-bit coordinate times these factors cannot
      // overflow.
      return std::hash<int64_t>()((int64_t(k.x) * 73856093) ^ (int64_t(k.y) * 19349663) ^ (int64_t(k.z) * 83492791));
    }
  };
  auto key = [](const Vec3& p) {
    return Key{int32_t(std::lround(p.x * 1e4f)), int32_t(std::lround(p.y * 1e4f)), int32_t(std::lround(p.z * 1e4f))};
  };
  std::unordered_map<Key, Vec3, Hash> sums;
  // First pass: adds up the normals per position. Two faces meeting at a right angle, (1,0,0) and
  // (0,1,0), sum to (1,1,0), which the second pass scales to about (0.71,0.71,0) for both corners.
  for (auto& v : mesh.vertices) sums[key(v.position)] += v.normal;
  std::vector<Vec3> out;
  out.reserve(mesh.vertices.size());
  for (auto& v : mesh.vertices) {
    const Vec3 s = sums[key(v.position)];
    // Opposite normals, as on the two sides of a thin sheet, cancel to nearly zero. Normalizing
    // that would give NaN, so such a corner keeps its own normal.
    out.push_back(glm::length(s) > 1e-6f ? glm::normalize(s) : v.normal);
  }
  return out;
}

const char* GlErrorName(GLenum e) {
  switch (e) {
    case GL_INVALID_ENUM: return "invalid enum";
    case GL_INVALID_VALUE: return "invalid value";
    case GL_INVALID_OPERATION: return "invalid operation";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "invalid framebuffer operation";
    case GL_OUT_OF_MEMORY: return "out of memory";
    default: return "unknown";
  }
}

// Drains GL's error flags after a stage. A call the context lacks (a desktop-only
// enum on GL ES) fails without a sound otherwise; the first few are logged.
void ReportGlErrors(const char* stage, int& reported) {
  constexpr int kMaxLogged = 8;
  for (int i = 0; i < 8; ++i) {  // bounded: a lost context may repeat its error for ever
    const GLenum e = glGetError();
    if (e == GL_NO_ERROR) return;
    // The counter belongs to the caller and lasts across frames, so a fault that repeats each
    // frame stops filling the log after eight lines. Flags are still read after that, so they are
    // not blamed on the next stage.
    if (reported < kMaxLogged) Log::Error("[Renderer] GL error 0x{:04x} ({}) in {}", e, GlErrorName(e), stage);
    ++reported;
  }
}

// Text rendered to a texture for one label. The text and pixel height tell DrawLabels whether the
// texture still fits; width and height are in texture pixels and give the quad its shape.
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
  // In bytes, not instances.
  size_t instanceCapacity = 0;
  GLuint shadowFbo = 0, shadowTex = 0;
  // Has no attributes; DrawSky binds it because a core profile refuses to draw without a vertex
  // array.
  GLuint emptyVao = 0;
  GLuint quadVao = 0, quadVbo = 0, particleVbo = 0;
  GLuint uiVao = 0, uiVbo = 0, uiIbo = 0, whiteTex = 0;
  // Keyed by address, which is only compared and never followed; GpuMesh::source tells whether the
  // mesh still lives.
  std::unordered_map<const Mesh*, GpuMesh> meshes;
  FramePreparer preparer;
  RenderFrame frame;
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
  // Points at the owning Renderer's stats_. Render resets that object in place, so the pointer
  // stays good from frame to frame.
  RenderStats* stats = nullptr;
  int glErrors = 0, overlayGlErrors = 0;  // logged so far, each stage its own few

  bool Init();
  void Shutdown();
  GpuMesh* Upload(const std::shared_ptr<Mesh>& mesh);
  // The submit stage: GL calls only, from what the preparer built.
  void DrawBatches(const InstanceList& list, bool countStats);
  void UploadInstances(const GpuInstance* data, size_t count);
  void PointInstances(size_t first);
  void ShadowPass(const CameraView& view);
  void DrawCamera(const CameraView& view, const Sky& sky, int w, int h);
  void DrawSky(const CameraView& view, const Sky& sky);
  void DrawOutlines(const CameraView& view, int w, int h);
  void DrawParticles(const CameraView& view);
  void DrawLabels(const CameraView& view);
  void DrawUi(const UI::UiDrawList& list, int w, int h);
};

// Needs window set and its context current. A false return may leave some programs built, which
// Attach then clears through Detach.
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
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  // Linear filtering works here together with the compare mode set below: GL ES 3.0 treats a depth
  // texture filtered linearly without it as incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Sampling now returns how much of the filtered area passes the comparison with a reference
  // depth, instead of the stored depth.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
  GLenum none = GL_NONE;
  // The framebuffer has only a depth attachment, so colour output is switched off. glDrawBuffers
  // is used because GL ES has no glDrawBuffer.
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Log::Warning("[Renderer] no shadow map on this device");
    // A missing shadow map is not fatal: Init goes on, and Render passes this flag to the
    // preparer.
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
  // Two triangles, six corners, spanning one unit around the centre, so a size given per instance
  // scales the quad evenly about its position.
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
  glEnableVertexAttribArray(1);
  // Each instance is eight floats: attribute 1 takes the first four and attribute 2 the last four.
  // DrawLabels fills them as position, height and then colour. The divisor of 1 steps them once
  // per quad instead of once per corner.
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
  // The index buffer binding is stored in the vertex array, so uiVao has to be bound before this
  // line.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UI::UiVertex),
                        reinterpret_cast<void*>(offsetof(UI::UiVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UI::UiVertex),
                        reinterpret_cast<void*>(offsetof(UI::UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UI::UiVertex),
                        reinterpret_cast<void*>(offsetof(UI::UiVertex, color)));
  glBindVertexArray(0);

  // One white pixel that DrawUi binds for commands without a usable image, so the same shader
  // serves both kinds.
  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTex);
  glBindTexture(GL_TEXTURE_2D, whiteTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // GL's default minifying filter expects mipmaps; without this line the single-level texture
  // would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // Clears errors raised during set-up, so the first frame does not report them as its own.
  ReportGlErrors("set-up", glErrors);
  Log::Info("[Renderer] drawing through {} with {} shaders", gles ? "OpenGL ES" : "desktop OpenGL",
            gles ? "GLSL ES 3.00" : "GLSL 3.30 core");
  return true;
}

// Needs the context that created the objects to be current. glDelete calls skip the name 0, so
// objects that were never generated need no test.
void Renderer::Impl::Shutdown() {
  for (auto& [k, m] : meshes) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  meshes.clear();
  // Lets go of whatever the last prepared frame holds, so nothing in it outlives the detach.
  frame = {};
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

// Returns the mesh's GL copy, refilled when the mesh is new or its version has changed. The mesh
// must not be null. The pointer stays valid while other meshes are added, since unordered_map does
// not move its elements, and ends when Render or Shutdown erases the entry.
GpuMesh* Renderer::Impl::Upload(const std::shared_ptr<Mesh>& mesh) {
  GpuMesh& g = meshes[mesh.get()];
  // The version alone is not enough: a new mesh at a freed mesh's address could carry the same
  // number, but then the old source has expired.
  if (g.vao && g.version == mesh->Version() && !g.source.expired()) return &g;
  // A changed mesh keeps its GL names and only gets new contents.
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
  for (size_t i = 0; i < verts.size(); ++i)
    verts[i] = {mesh->vertices[i].position, mesh->vertices[i].normal, smooth[i]};
  std::vector<uint32_t> indices;
  g.ranges.clear();
  for (auto& s : mesh->submeshes) {
    // The sub-meshes share one index buffer. With 36 and then 6 indices the ranges are (0, 36) and
    // (36, 6).
    g.ranges.emplace_back(static_cast<uint32_t>(indices.size()), static_cast<uint32_t>(s.size()));
    indices.insert(indices.end(), s.begin(), s.end());
  }
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(GpuVertex)), verts.data(),
               GL_STATIC_DRAW);
  // Recorded in the vertex array bound above, so drawing needs only the VAO.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
               GL_STATIC_DRAW);
  for (GLuint a = 0; a < 3; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribPointer(a, 3, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<void*>(a * sizeof(Vec3)));
  }
  // Locations 3 to 8 are switched on and stepped per instance here, but get no buffer yet.
  // PointInstances must run before this VAO is drawn.
  for (GLuint a = 3; a <= 8; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  return &g;
}

// Writes a list from the start of the shared buffer, replacing the previous one. Draws already
// issued still see their old data, as GL runs commands in order. Offsets given to PointInstances
// therefore count within the latest upload only.
void Renderer::Impl::UploadInstances(const GpuInstance* data, size_t count) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  const size_t bytes = count * sizeof(GpuInstance);
  if (bytes > instanceCapacity) {
    // At least doubles, so a slowly growing scene does not reallocate each frame. From 1000 bytes,
    // a need of 1200 gives 2000 and a need of 5000 gives 5000.
    instanceCapacity = std::max(bytes, instanceCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
  }
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

// Points the bound mesh's instance attributes at instance `first` of the uploaded buffer.
void Renderer::Impl::PointInstances(size_t first) {
  // glVertexAttribPointer takes its buffer from the current GL_ARRAY_BUFFER, and Upload may have
  // just bound a mesh's vertices there.
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  const uintptr_t base = first * sizeof(GpuInstance);
  // A matrix attribute fills one location per column, so the four leading Vec4 of an instance go
  // to locations 3 to 6. Colour and emission follow at 7 and 8.
  for (GLuint a = 0; a < 4; ++a)
    glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, sizeof(GpuInstance),
                          reinterpret_cast<void*>(base + a * sizeof(Vec4)));
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(GpuInstance),
                        reinterpret_cast<void*>(base + offsetof(GpuInstance, color)));
  glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(GpuInstance),
                        reinterpret_cast<void*>(base + offsetof(GpuInstance, emission)));
}

// Uploads the whole list once, then draws one instanced call per batch. Shadow casters come with
// countStats false, so only their draw calls are counted and not their instances or triangles.
void Renderer::Impl::DrawBatches(const InstanceList& list, bool countStats) {
  if (list.instances.empty()) return;
  UploadInstances(list.instances.data(), list.instances.size());
  for (const DrawBatch& b : list.batches) {
    // May rebind the array buffer and vertex array, so it has to come before the VAO is bound and
    // the instances are aimed.
    GpuMesh* g = Upload(b.mesh);
    // A batch naming a sub-mesh the mesh does not have is skipped.
    if (b.submesh >= g->ranges.size()) continue;
    const auto [first, count] = g->ranges[b.submesh];
    if (count == 0) continue;
    glBindVertexArray(g->vao);
    // GL 3.3 and ES 3.0 have no draw call with a base instance, so the attributes are moved to the
    // batch's first instance instead.
    PointInstances(b.first);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(static_cast<uintptr_t>(first) * sizeof(uint32_t)),
                            static_cast<GLsizei>(b.count));
    ++stats->drawCalls;
    if (countStats) {
      stats->instances += static_cast<int>(b.count);
      // A sub-mesh of 36 indices drawn for 10 instances adds 36 / 3 * 10 = 120 triangles.
      stats->triangles += static_cast<int>(count / 3 * b.count);
    }
  }
  glBindVertexArray(0);
}

// Fills the shadow map from the sun's view. It leaves the window's framebuffer bound but the
// viewport at the map's size, which DrawCamera sets back.
void Renderer::Impl::ShadowPass(const CameraView& view) {
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glViewport(0, 0, kShadowMapSize, kShadowMapSize);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_CULL_FACE);  // thin parts (planes, panels) still cast
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes stored depths slightly away from the light, more on steep slopes, so that lit surfaces
  // do not shadow themselves.
  glPolygonOffset(1.5f, 3.0f);
  glUseProgram(shadow.id);
  SetMat4(shadow, "uViewProj", view.lightViewProj);
  DrawBatches(view.shadowCasters, false);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Covers the view with one triangle, without vertex data; the inverse view-projection lets screen
// points be turned back into directions. Depth testing is left off, and DrawCamera turns it on
// before the meshes.
void Renderer::Impl::DrawSky(const CameraView& view, const Sky& s) {
  glUseProgram(sky.id);
  SetMat4(sky, "uInvViewProj", glm::inverse(view.viewProj));
  SetVec3(sky, "uZenith", Vec3(s.ZenithColor()));
  SetVec3(sky, "uHorizon", Vec3(s.HorizonColor()));
  SetVec3(sky, "uGround", Vec3(s.FogColor()) * 0.8f);
  SetVec3(sky, "uSunColor", Vec3(s.SunColor()));
  glm::vec3 toSun = -s.SunDirection();
  SetVec3(sky, "uToSun", toSun);
  // Fades the sun disc around the horizon: height 0 gives 0.6, 0.05 and above give 1, and -0.075
  // and below give 0.
  glUniform1f(sky.U("uSunVisible"), Math::Clamp01(s.SunHeight() * 8.0f + 0.6f));
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats->drawCalls;
  glDepthMask(GL_TRUE);
}

// Draws each outlined object twice, using the stencil to keep its own area free. Depth testing is
// off for both draws, so outlines also show through whatever stands in front.
void Renderer::Impl::DrawOutlines(const CameraView& view, int w, int h) {
  if (view.outlines.empty()) return;
  stats->outlined += static_cast<int>(view.outlines.size());
  glEnable(GL_STENCIL_TEST);
  // The mask limits glClear as well as stencil writes, so it is opened before the clear.
  glStencilMask(0xFF);
  glClear(GL_STENCIL_BUFFER_BIT);
  glUseProgram(outline.id);
  SetMat4(outline, "uViewProj", view.viewProj);
  glUniform2f(outline.U("uViewport"), static_cast<float>(w), static_cast<float>(h));
  glDisable(GL_CULL_FACE);
  for (const OutlineDraw& o : view.outlines) {
    GpuMesh* g = Upload(o.mesh);
    const GpuInstance one{o.model, o.color, Vec4(0.0f)};
    glBindVertexArray(g->vao);
    // Reuses the shared instance buffer for a single instance; the view's lit batches have already
    // been issued by now.
    UploadInstances(&one, 1);
    PointInstances(0);
    const auto total = static_cast<GLsizei>(g->triangles * 3);
    // 1. mark the object's own pixels, 2. fill the grown silhouette around them.
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    // The first draw, at width 0, writes stencil value 1 and no colour.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glUniform1f(outline.U("uWidth"), 0.0f);
    glDrawElementsInstanced(GL_TRIANGLES, total, GL_UNSIGNED_INT, nullptr, 1);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The second draw passes only where the stencil is not 1, which leaves the rim between the
    // grown shape and the object.
    glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glUniform1f(outline.U("uWidth"), o.width);
    glDrawElementsInstanced(GL_TRIANGLES, total, GL_UNSIGNED_INT, nullptr, 1);
    stats->drawCalls += 2;
    // Cleared after each object, or its marks would cut holes in the outline of the next one that
    // overlaps it on screen.
    glClear(GL_STENCIL_BUFFER_BIT);
  }
  glBindVertexArray(0);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
}

// Draws blended particles and then additive ones as camera-facing quads. They are tested against
// scene depth but do not write it, so they do not hide each other.
void Renderer::Impl::DrawParticles(const CameraView& view) {
  if (view.particlesBlended.empty() && view.particlesAdditive.empty()) return;
  const Transform* t = view.camera->GetTransform();
  glUseProgram(particle.id);
  SetMat4(particle, "uViewProj", view.viewProj);
  SetVec3(particle, "uCameraRight", t->Right());
  SetVec3(particle, "uCameraUp", t->Up());
  glUniform1f(particle.U("uAspect"), 1.0f);
  // Uniforms keep their values in the program, and DrawLabels shares this one with texturing on,
  // so both methods set the flag each time.
  glUniform1f(particle.U("uTextured"), 0.0f);
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(quadVao);
  for (int pass = 0; pass < 2; ++pass) {
    const auto& data = pass == 0 ? view.particlesBlended : view.particlesAdditive;
    if (data.empty()) continue;
    // With source 0.8, alpha 0.5 and background 0.6, blending gives 0.4 + 0.3 = 0.7, while the
    // additive pass gives 0.4 + 0.6 = 1.0.
    if (pass == 0) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    else glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    // Replaces the contents under the same buffer name, so the attribute pointers recorded in
    // quadVao still hold.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(data.size() / 8));
    ++stats->drawCalls;
    stats->particles += static_cast<int>(data.size() / 8);
  }
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void Renderer::Impl::DrawLabels(const CameraView& view) {
  for (auto& [k, l] : labels) l.used = false;
  if (!rasterizer || view.labels.empty()) return;
  const Transform* t = view.camera->GetTransform();
  glUseProgram(particle.id);
  SetMat4(particle, "uViewProj", view.viewProj);
  SetVec3(particle, "uCameraRight", t->Right());
  SetVec3(particle, "uCameraUp", t->Up());
  glUniform1f(particle.U("uTextured"), 1.0f);
  glUniform1i(particle.U("uTexture"), 0);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(quadVao);
  for (const LabelDraw& d : view.labels) {
    const WorldLabel* w = d.label;
    LabelTexture& lt = labels[w];
    lt.used = true;
    const int px = 48;
    // Text is rasterized again only when it differs from what the texture holds, since that and
    // the upload cost far more than the draw.
    if (!lt.tex || lt.text != w->GetText() || lt.pixelHeight != px) {
      TextBitmap bmp = rasterizer(w->GetText(), px);
      // An empty or short bitmap skips the label for this frame. The cached text is not updated,
      // so the next frame tries again.
      if (bmp.width <= 0 || bmp.height <= 0 || bmp.alpha.size() < size_t(bmp.width) * size_t(bmp.height)) continue;
      if (!lt.tex) glGenTextures(1, &lt.tex);
      glBindTexture(GL_TEXTURE_2D, lt.tex);
      // Coverage rows are one byte per pixel without padding. GL's default alignment of 4 would
      // read a row of 50 pixels as 52 bytes and slant the text.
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
    const Vec3 p = d.position;
    // Size is the world height of 48 bitmap pixels, so taller bitmaps grow in proportion: with
    // Size 0.5, a bitmap 96 pixels high becomes 1.0 unit high.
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

// Draws one view into the window: clear, sky, shadow map, lit meshes, then outlines, particles and
// labels. The see-through parts come last because they blend with the colours and test the depth
// the meshes left.
void Renderer::Impl::DrawCamera(const CameraView& view, const Sky& s, int w, int h) {
  const Camera& cam = *view.camera;
  glViewport(0, 0, w, h);
  switch (cam.ClearFlags()) {
    case CameraClear::Sky:
    case CameraClear::SolidColor: {
      const Color bg = cam.BackgroundColor();
      glClearColor(bg.r, bg.g, bg.b, 1.0f);
      // glClear obeys the depth mask, so writing must be on or the old depth would stay.
      glDepthMask(GL_TRUE);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
      if (cam.ClearFlags() == CameraClear::Sky) DrawSky(view, s);
      break;
    }
    // Keeps the colours already drawn, so this view lands on top of the earlier ones whatever
    // their depth.
    case CameraClear::DepthOnly:
      glDepthMask(GL_TRUE);
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClear::Nothing: break;
  }
  if (view.shadows) {
    ShadowPass(view);
    glViewport(0, 0, w, h);
  }

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // left-handed world: outward faces wind clockwise on screen
  glUseProgram(lit.id);
  SetMat4(lit, "uViewProj", view.viewProj);
  SetMat4(lit, "uLightViewProj", view.lightViewProj);
  SetVec3(lit, "uSunDir", s.SunDirection());
  SetVec3(lit, "uSunColor", Vec3(s.SunColor()) * s.SunIntensity());
  SetVec3(lit, "uAmbientSky", Vec3(s.AmbientSkyColor()));
  SetVec3(lit, "uAmbientGround", Vec3(s.AmbientGroundColor()));
  glUniform1f(lit.U("uShadowOn"), view.shadows ? 1.0f : 0.0f);
  glUniform1f(lit.U("uShadowTexel"), 1.0f / kShadowMapSize);
  glActiveTexture(GL_TEXTURE0);
  // Unit 0 is shared with label and UI textures, so the shadow map is bound again for each view.
  glBindTexture(GL_TEXTURE_2D, shadowTex);
  glUniform1i(lit.U("uShadowMap"), 0);
  const FogSettings& fog = s.fog;
  SetVec3(lit, "uFogColor", Vec3(s.FogColor()));
  glUniform4f(lit.U("uFog"), static_cast<float>(fog.mode), fog.density, fog.start, fog.end);
  const LightUniforms& l = view.lights;
  glUniform1i(lit.U("uLightCount"), l.count);
  // Only the first l.count entries of each array are sent; the shader gets the same count in
  // uLightCount.
  if (l.count > 0) {
    glUniform4fv(lit.U("uLightPos"), l.count, &l.position[0][0]);
    glUniform4fv(lit.U("uLightColor"), l.count, &l.color[0][0]);
    glUniform4fv(lit.U("uLightDir"), l.count, &l.direction[0][0]);
  }
  // The largest count of any view, not the sum: views with 3 and 5 lights report 5.
  stats->lights = std::max(stats->lights, l.count);
  DrawBatches(view.lit, true);
  glDisable(GL_CULL_FACE);
  DrawOutlines(view, w, h);
  DrawParticles(view);
  DrawLabels(view);
}

// Draws the UI's command list in order, so later commands cover earlier ones. Vertices and indices
// are uploaded once, and each command picks its index range, texture and clip rectangle.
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
  // Alpha has its own factors so the window's alpha stays right: 0.5 over an opaque 1 gives 0.5 +
  // 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_SCISSOR_TEST);
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(UI::UiVertex)),
               list.vertices.data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices.size() * sizeof(uint32_t)),
               list.indices.data(), GL_STREAM_DRAW);
  for (const UI::UiDrawCommand& c : list.commands) {
    // The sum is taken as size_t so that two large 32-bit values cannot wrap round and pass the
    // test.
    if (c.indexCount == 0 || static_cast<size_t>(c.firstIndex) + c.indexCount > list.indices.size()) continue;
    GLuint tex = whiteTex;
    const UI::UiImage* img = c.image;
    // An image needs a nonzero id, a real size and at least four bytes per pixel, or GL would read
    // past its data. Otherwise the command is drawn with the white pixel.
    if (img && img->id != 0 && img->width > 0 && img->height > 0 &&
        img->rgba.size() >= static_cast<size_t>(img->width) * static_cast<size_t>(img->height) * 4) {
      auto& t = uiTextures[img->id];
      // Pixels are sent again only when the image's version changes, so whoever edits them has to
      // change it too.
      if (!t.tex || t.version != img->version) {
        if (!t.tex) glGenTextures(1, &t.tex);
        glBindTexture(GL_TEXTURE_2D, t.tex);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img->width, img->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     img->rgba.data());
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
    const float cw = std::min(c.clip.z, static_cast<float>(w) - cx),
                ch = std::min(c.clip.w, static_cast<float>(h) - cy);
    // Nothing would be visible, and glScissor rejects negative sizes with an error.
    if (cw <= 0 || ch <= 0) continue;
    // In a window 600 high, a clip at y = 10 and 100 high starts at 600 - 10 - 100 = 490 from the
    // bottom.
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
  // Any earlier window is released first, even if the new one is then refused.
  Detach();
  if (!window || !window->IsOpen()) return false;
  // Set before Init, which reads the window, and needed by Detach, which does nothing without one
  // and so could not clean up after a failure.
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

const RenderFrame& Renderer::Prepare(int width, int height) {
  Impl& m = *impl_;
  // Comes before the preparer runs, so that cameras already know this frame's size.
  Camera::SetScreenSize(width, height);
  m.preparer.Prepare(m.frame, width, height, Runtime::Get().Service<Sky>(), m.shadowsEnabled);
  return m.frame;
}

void Renderer::Render() {
  Impl& m = *impl_;
  if (!m.window) return;
  // Reset before the size test, so a window without area reports zeros and not the last frame's
  // figures.
  stats_ = {};
  const int w = m.window->Width(), h = m.window->Height();
  if (w <= 0 || h <= 0) return;
  const RenderFrame& frame = Prepare(w, h);
  const Sky& sky = Runtime::Get().Service<Sky>();

  // Meshes no longer alive give back their buffers.
  for (auto it = m.meshes.begin(); it != m.meshes.end();)
    if (it->second.source.expired()) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      it = m.meshes.erase(it);
    } else {
      ++it;
    }

  // With no view to draw, nothing else would clear the window, and the UI would be painted over
  // old contents.
  if (frame.viewCount == 0) {
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (size_t i = 0; i < frame.viewCount; ++i) m.DrawCamera(frame.views[i], sky, w, h);
  if (m.overlay)
    if (const UI::UiDrawList* list = m.overlay(w, h)) m.DrawUi(*list, w, h);
  // Read before the debug hook runs, so errors are charged to the right stage and each has its own
  // log limit.
  ReportGlErrors("the frame", m.glErrors);
  if (m.debugHook) {
    m.debugHook();
    ReportGlErrors("the developer overlay", m.overlayGlErrors);
  }
}

}  // namespace Engine

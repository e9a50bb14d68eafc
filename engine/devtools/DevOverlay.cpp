/*
 * Draws an ImGui console and object inspector over the game and edits live objects in place. Init
 * must succeed before events or drawing reach ImGui; until then ProcessEvent handles just the
 * backquote and Draw returns at once. ProcessEvent tells its caller whether the overlay took the
 * event. Each Draw builds the frame afresh: a console line goes to DevConsole::Execute, a click in
 * ObjectTree sets the shared selection, and FieldEditor then edits the fields of the selected
 * object's components.
 */
#include "engine/devtools/DevOverlay.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <cstring>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/devtools/DevConsole.h"
#include "engine/render/Material.h"
#include "engine/render/Window.h"

namespace Engine {

struct DevOverlay::State {
  bool ready = false;
  char input[512] = {};
  Ref<GameObject> selected;
  // Set when a command runs and used up by the next Draw, because the history is drawn before the
  // input line.
  bool scrollToEnd = false;
};

namespace {

// Widgets write straight into the field's memory at f.Address(owner), so no setter runs. Kinds
// with no direct widget go through a temporary that is copied back only on an edit, so a double
// that is merely shown keeps its full precision.
void FieldEditor(const FieldInfo& f, void* owner) {
  const char* name = f.Name().c_str();
  void* a = f.Address(owner);
  switch (f.Kind()) {
    case FieldKind::Bool: ImGui::Checkbox(name, static_cast<bool*>(a)); break;
    case FieldKind::Int: ImGui::DragInt(name, static_cast<int*>(a)); break;
    case FieldKind::Float: ImGui::DragFloat(name, static_cast<float*>(a), 0.01f); break;
    case FieldKind::Double: {
      float v = static_cast<float>(*static_cast<double*>(a));
      if (ImGui::DragFloat(name, &v, 0.01f)) *static_cast<double*>(a) = v;
      break;
    }
    case FieldKind::Vec2: ImGui::DragFloat2(name, static_cast<float*>(a), 0.01f); break;
    case FieldKind::Vec3: ImGui::DragFloat3(name, static_cast<float*>(a), 0.01f); break;
    case FieldKind::Vec4:
      // Matches both "color" and "Color"; such vectors get a colour editor whose HDR flag allows
      // values above 1.
      if (f.Name().find("olor") != std::string::npos)
        ImGui::ColorEdit4(name, static_cast<float*>(a), ImGuiColorEditFlags_Float | ImGuiColorEditFlags_HDR);
      else ImGui::DragFloat4(name, static_cast<float*>(a), 0.01f);
      break;
    case FieldKind::Quat: {
      Quat* q = static_cast<Quat*>(a);
      Vec3 e = Math::EulerAngles(*q);
      // The angles are recomputed from the quaternion each frame and written only on an edit, so
      // viewing cannot make the rotation drift.
      if (ImGui::DragFloat3(name, &e.x, 0.5f)) *q = Math::Euler(e);
      break;
    }
    case FieldKind::String: {
      std::string* s = static_cast<std::string*>(a);
      char buf[256];
      std::strncpy(buf, s->c_str(), sizeof buf - 1);
      // strncpy adds no terminator when the source fills all 255 bytes.
      buf[sizeof buf - 1] = 0;
      if (ImGui::InputText(name, buf, sizeof buf)) *s = buf;
      break;
    }
    case FieldKind::Enum: ImGui::TextDisabled("%s: (enum)", name); break;
    case FieldKind::Ref: ImGui::TextDisabled("%s: (reference)", name); break;
    case FieldKind::List:
      if (auto* mats = f.As<std::vector<Material>>(owner)) {
        // Material slots: the colours and the emission keyword, live.
        for (size_t i = 0; i < mats->size(); ++i) {
          Material& m = (*mats)[i];
          // The widget labels repeat for every slot; the index keeps their IDs apart.
          ImGui::PushID(static_cast<int>(i));
          ImGui::Text("[%d] %s", static_cast<int>(i), m.name.c_str());
          ImGui::ColorEdit4("_BaseColor", &m.color.r, ImGuiColorEditFlags_Float);
          ImGui::Checkbox("_EMISSION", &m.emission);
          if (m.emission)
            ImGui::ColorEdit4("_EmissionColor", &m.emissionColor.r,
                              ImGuiColorEditFlags_Float | ImGuiColorEditFlags_HDR);
          ImGui::SliderFloat("smoothness", &m.smoothness, 0.0f, 1.0f);
          ImGui::PopID();
        }
      } else {
        ImGui::TextDisabled("%s: (list)", name);
      }
      break;
    case FieldKind::Struct: ImGui::TextDisabled("%s: (record)", name); break;
    case FieldKind::Other: ImGui::TextDisabled("%s", name); break;
  }
}

void ObjectTree(GameObject* go, Ref<GameObject>& selected) {
  ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
  if (go->GetTransform()->ChildCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
  if (selected.Get() == go) flags |= ImGuiTreeNodeFlags_Selected;
  if (!go->ActiveInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.5f, 0.5f, 0.5f, 1));
  // The instance ID identifies the node, so siblings with the same name open and close separately.
  const bool open = ImGui::TreeNodeEx(reinterpret_cast<void*>(static_cast<intptr_t>(go->GetInstanceID())), flags, "%s",
                                      go->Name().c_str());
  if (!go->ActiveInHierarchy()) ImGui::PopStyleColor();
  // IsItemClicked asks about the last item, so this must come before the children are drawn.
  if (ImGui::IsItemClicked()) selected = Ref<GameObject>(go);
  if (open) {
    for (Transform* c : go->GetTransform()->Children()) ObjectTree(c->GetGameObject(), selected);
    ImGui::TreePop();
  }
}

}  // namespace

DevOverlay::DevOverlay() : state_(std::make_unique<State>()) {}
DevOverlay::~DevOverlay() { Shutdown(); }

bool DevOverlay::Init(Window* window) {
  if (state_->ready || !window || !window->IsOpen()) return state_->ready;
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  // No ini file is read or written, so the FirstUseEver positions in Draw apply on every start.
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::StyleColorsDark();
  if (!ImGui_ImplSDL2_InitForOpenGL(window->Handle(), window->GlContext()) ||
      !ImGui_ImplOpenGL3_Init(window->IsGles() ? "#version 300 es" : "#version 330 core")) {
    ImGui::DestroyContext();
    return false;
  }
  window_ = window;
  state_->ready = true;
  return true;
}

void DevOverlay::Shutdown() {
  // The destructor calls this too, so a second call must do nothing. The backends go before the
  // ImGui context they are attached to, and the OpenGL one needs its GL context still alive.
  if (!state_->ready) return;
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  state_->ready = false;
}

bool DevOverlay::ProcessEvent(const SDL_Event& e) {
  // Ignoring repeats makes a held key toggle once.
  if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_BACKQUOTE && !e.key.repeat) {
    Toggle();
    return true;
  }
  // The backquote also arrives as text; keep it out of the console line.
  if (e.type == SDL_TEXTINPUT && std::strcmp(e.text.text, "`") == 0) return true;
  if (!state_->ready || !visible_) return false;
  ImGui_ImplSDL2_ProcessEvent(&e);
  const ImGuiIO& io = ImGui::GetIO();
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT: return io.WantCaptureKeyboard;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_MOUSEMOTION: return io.WantCaptureMouse;
    default: return false;
  }
}

void DevOverlay::Draw() {
  // Returns before NewFrame, so no ImGui frame is left open.
  if (!state_->ready || !visible_ || !Runtime::Exists()) return;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();

  DevConsole& console = Runtime::Get().Service<DevConsole>();
  ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(520, 300), ImGuiCond_FirstUseEver);
  if (ImGui::Begin("Console")) {
    // The negative height leaves one row at the bottom for the input line.
    ImGui::BeginChild("history", ImVec2(0, -ImGui::GetFrameHeightWithSpacing()));
    // Lines may hold a percent sign, so they are not passed as a format.
    for (auto& line : console.History()) ImGui::TextUnformatted(line.c_str());
    if (state_->scrollToEnd) ImGui::SetScrollHereY(1.0f);
    state_->scrollToEnd = false;
    ImGui::EndChild();
    ImGui::SetNextItemWidth(-1);
    if (ImGui::InputText("##line", state_->input, sizeof state_->input, ImGuiInputTextFlags_EnterReturnsTrue)) {
      // Runs after the history loop, since Execute adds lines to the vector that loop walks.
      console.Execute(state_->input);
      state_->input[0] = 0;
      state_->scrollToEnd = true;
      // The -1 means the widget just submitted, so typing can go on after Enter.
      ImGui::SetKeyboardFocusHere(-1);
    }
  }
  // End is due even when Begin returned false for a collapsed window.
  ImGui::End();

  ImGui::SetNextWindowPos(ImVec2(10, 320), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(420, 380), ImGuiCond_FirstUseEver);
  if (ImGui::Begin("Inspector")) {
    for (Scene* s : Runtime::Get().Scenes().LoadedScenes()) {
      if (!s) continue;
      if (ImGui::CollapsingHeader(s->Name().c_str(), ImGuiTreeNodeFlags_DefaultOpen))
        for (GameObject* root : s->RootObjects()) ObjectTree(root, state_->selected);
    }
    if (GameObject* go = state_->selected.Get()) {
      ImGui::Separator();
      bool active = go->ActiveSelf();
      if (ImGui::Checkbox(go->Name().c_str(), &active)) go->SetActive(active);
      ImGui::Text("tag %s  layer %d  id %d", go->Tag().c_str(), go->Layer(), go->GetInstanceID());
      Transform* t = go->GetTransform();
      // Edits work on local copies, and a setter runs only for the value that changed.
      Vec3 p = t->LocalPosition(), e = t->LocalEulerAngles(), sc = t->LocalScale();
      if (ImGui::DragFloat3("position", &p.x, 0.05f)) t->SetLocalPosition(p);
      if (ImGui::DragFloat3("rotation", &e.x, 0.5f)) t->SetLocalEulerAngles(e);
      if (ImGui::DragFloat3("scale", &sc.x, 0.01f)) t->SetLocalScale(sc);
      for (auto& c : go->Components()) {
        // The transform already has its own controls above.
        if (c.get() == t) continue;
        const TypeInfo& type = c->GetType();
        // Two components of one type would share labels; the address keeps their IDs apart.
        ImGui::PushID(c.get());
        if (ImGui::CollapsingHeader(type.Name().c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
          bool enabled = c->Enabled();
          if (ImGui::Checkbox("enabled", &enabled)) c->SetEnabled(enabled);
          void* owner = type.FieldOwner(c.get());
          for (auto& f : type.Fields()) FieldEditor(*f, owner);
        }
        ImGui::PopID();
      }
    }
  }
  ImGui::End();

  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace Engine

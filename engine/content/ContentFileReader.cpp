/*
 * Builds objects from one content file's JSON and resolves the references in it. CreateRoot makes
 * the objects and components and queues them in pending_ with pointers to their JSON; ReadFields
 * then fills in the fields and applies the instances' overrides. The split lets a field refer to
 * any object in the file, so all CreateRoot calls must come before ReadFields, and the JSON must
 * stay in place until then. roots_ is where references within the file are looked up. path_ and
 * marks_ track the current place for messages, which go to the database and are logged once each.
 */
#include "engine/content/ContentFileReader.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <utility>

#include "engine/content/AssetDatabase.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace Engine {

namespace {

// "Rustwind::CarControllerV2" -> "CarControllerV2", for messages.
std::string ShortTypeName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter. When it fails, the
  // raw type name is used.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string s = status == 0 && name ? name.get() : type.name();
  const size_t colon = s.rfind("::");
  return colon == std::string::npos ? s : s.substr(colon + 2);
}

std::string PathStem(std::string_view path) {
  const size_t slash = path.rfind('/');
  // The folders are cut off first, so a dot in a folder name is not taken for the extension:
  // "v1.2/wheel" gives "wheel", as does "templates/wheel.json".
  std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = base.rfind('.');
  return std::string(dot == std::string_view::npos ? base : base.substr(0, dot));
}

bool HasKey(std::initializer_list<std::string_view> keys, std::string_view key) {
  for (std::string_view k : keys)
    if (k == key) return true;
  return false;
}

Component* FirstOfType(GameObject* go, std::string_view typeName) {
  // Compares the component's own type name exactly, so the name of a base class finds nothing. Of
  // several components of one type only the first can be reached.
  for (auto& c : go->Components())
    if (c->GetType().Name() == typeName) return c.get();
  return nullptr;
}

// A reference string split into its parts (see AssetDatabase.h).
struct ParsedRef {
  std::string file;  // empty for a path inside the same file
  std::string objectPath;
  // Empty when the reference names no component type; ResolveRef then picks by the wanted C++
  // type.
  std::string type;
};

ParsedRef ParseRef(std::string_view ref) {
  ParsedRef r;
  size_t from = 0;
  // A ".json" ends the file part only at the end of the text or before '#' or ':'; "a.jsonx/b" has
  // no file part.
  for (size_t p = ref.find(".json"); p != std::string_view::npos; p = ref.find(".json", p + 1)) {
    const size_t end = p + 5;
    if (end == ref.size() || ref[end] == '#' || ref[end] == ':') {
      r.file = std::string(ref.substr(0, end));
      from = end;
      // '#' is skipped but ':' is kept for the type split below.
      // "templates/car.json#Body:Rigidbody" leaves "Body:Rigidbody", while
      // "templates/wheel.json:Wheel" leaves ":Wheel", that is an empty object path and the type
      // Wheel.
      if (end < ref.size() && ref[end] == '#') ++from;
      break;
    }
  }
  std::string_view rest = ref.substr(from);
  // The last colon splits off the type, so an object name may hold a colon as long as a type
  // follows it.
  const size_t colon = rest.rfind(':');
  if (colon != std::string_view::npos) {
    r.type = std::string(rest.substr(colon + 1));
    rest = rest.substr(0, colon);
  }
  r.objectPath = std::string(rest);
  return r;
}

}  // namespace

// The scene receives the objects created here. It is null for files that create none, such as the
// scene list and plain assets.
ContentFileReader::ContentFileReader(AssetDatabase& db, std::string file, Scene* scene)
    : db_(db), file_(std::move(file)), scene_(scene) {}

// ---------------------------------------------------------------- errors and paths

void ContentFileReader::ErrorAt(std::string_view path, std::string_view message) {
  // Gives "assets/templates/car.json: Car/Body: ...", or just the file when the path is empty, as
  // for a fault in the file as a whole.
  std::string text = "assets/" + file_ + ": ";
  if (!path.empty()) {
    text += path;
    text += ": ";
  }
  text += message;
  db_.ReportError(text);
}

void ContentFileReader::Error(std::string_view message) { ErrorAt(path_, message); }

void ContentFileReader::PushPath(std::string_view segment) {
  // Remembers the length before the segment, so PopPath can cut it off whatever it holds. At
  // "Car:Wheel" the mark is 9; adding "._radius" and popping brings back those 9 characters. The
  // segment brings its own separator.
  marks_.push_back(path_.size());
  path_ += segment;
}

void ContentFileReader::PopPath() {
  if (marks_.empty()) return;
  path_.resize(marks_.back());
  marks_.pop_back();
}

// ---------------------------------------------------------------- first pass

GameObject* ContentFileReader::CreateRoot(const nlohmann::json& node) {
  GameObject* root = CreateObject(node, nullptr, "");
  // Kept in file order, which decides between roots of the same name in FindInFile. A node that is
  // no object adds nothing, and the caller can go on with the next.
  if (root) roots_.push_back(root);
  return root;
}

// Creates one object, its components and, by recursion, its children, without reading component
// fields. Returns null only when the node is not a JSON object; other faults are reported and the
// object is still made.
GameObject* ContentFileReader::CreateObject(const nlohmann::json& node, Transform* parent,
                                            const std::string& parentPath) {
  if (!node.is_object()) {
    ErrorAt(parentPath, "expected an object, got " + ContentValue::Quote(node));
    return nullptr;
  }
  std::string name = "GameObject";
  // Tells a name given in the file from the default, since a template's name may replace only the
  // default.
  bool named = false;
  if (auto it = node.find("name"); it != node.end()) {
    if (it->is_string()) {
      name = it->get<std::string>();
      named = true;
    } else {
      ErrorAt(parentPath, "expected a string for \"name\", got " + ContentValue::Quote(*it));
    }
  }

  GameObject* go = nullptr;
  bool instance = false;
  if (auto it = node.find("template"); it != node.end()) {
    instance = true;
    if (!it->is_string()) {
      ErrorAt(parentPath.empty() ? name : parentPath + "/" + name,
              "expected a template path, got " + ContentValue::Quote(*it));
    } else {
      const std::string& file = it->get_ref<const std::string&>();
      // A provisional name for messages until the template is loaded: an unnamed instance of
      // templates/wheel.json is reported as "wheel", and takes the name of the template's root
      // afterwards.
      if (!named) name = PathStem(file);
      const std::string site = parentPath.empty() ? name : parentPath + "/" + name;
      // Has to be asked before LoadTemplate, which would find the unfinished entry, return null
      // and hide the cycle behind the "could not be loaded" message.
      if (db_.TemplateLoading(file)) {
        ErrorAt(site, "template \"" + file + "\" contains itself");
      } else if (GameObject* tpl = db_.LoadTemplate(file)) {
        if (!named) name = tpl->Name();
        go = Instantiate(tpl, parent);
        // Template objects live in the template scene, so the copy with everything below it is
        // moved if it is not in the reader's scene.
        if (go && go->GetScene() != scene_) ObjectOps::MoveSubtreeToScene(go, scene_);
      } else {
        // The template's own error names only the missing file; this one names who refers to it.
        ErrorAt(site, "template \"" + file + "\" could not be loaded");
      }
    }
  }
  if (!go) {
    // Plain objects, and a stand-in for an instance whose template failed so
    // the rest of the file still finds its place.
    go = GameObject::Create(name, scene_);
    if (parent) ObjectOps::SetParentRaw(go->GetTransform(), parent);
  }
  // Also renames an instance's copy, so that the object's name and the path built from it below
  // agree.
  go->SetName(name);
  const std::string path = parentPath.empty() ? name : parentPath + "/" + name;

  // Settings need no references, so they are applied in this pass. The listed keys are dealt with
  // elsewhere and are passed only so that they are not reported as unknown.
  ApplySettings(node, go, path, {"name", "template", "components", "children", "overrides"});
  if (!instance && node.contains("overrides")) ErrorAt(path, "\"overrides\" needs a \"template\"");

  // Queued before the children, so pending_ holds parents ahead of their children, and ReadFields
  // applies overrides in that order. It keeps the node's address, not a copy.
  pending_.push_back(PendingObject{&node, go, path, instance, {}});
  // The index stays right however pending_ grows.
  const size_t index = pending_.size() - 1;
  if (auto it = node.find("components"); it != node.end()) {
    PendingObject local{&node, go, path, instance, {}};
    CreateComponents(*it, go, local);
    pending_[index].components = std::move(local.components);
  }
  if (auto it = node.find("children"); it != node.end()) {
    if (!it->is_array()) {
      ErrorAt(path, "expected an array for \"children\", got " + ContentValue::Quote(*it));
    } else {
      // On an instance these come in addition to the children copied from the template. A faulty
      // child is reported and its siblings are still created.
      for (const auto& child : *it) CreateObject(child, go->GetTransform(), path);
    }
  }
  return go;
}

// Adds the listed components to the object and notes each with its JSON entry for ReadComponent. A
// faulty entry is skipped, so the noted list can be shorter than the one in the file.
void ContentFileReader::CreateComponents(const nlohmann::json& list, GameObject* go, PendingObject& pending) {
  if (!list.is_array()) {
    ErrorAt(pending.path, "expected an array for \"components\", got " + ContentValue::Quote(list));
    return;
  }
  for (const auto& entry : list) {
    if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
      ErrorAt(pending.path, "expected a component {\"type\": ...}, got " + ContentValue::Quote(entry));
      continue;
    }
    const std::string& typeName = entry["type"].get_ref<const std::string&>();
    if (typeName == "Transform") {
      ErrorAt(pending.path, "the Transform is set with \"transform\", not listed as a component");
      continue;
    }
    // Finds only registered types; a component whose StaticType() was never used is unknown here,
    // however well it is written.
    const TypeInfo* type = TypeInfo::Find(typeName);
    if (!type) {
      ErrorAt(pending.path, "unknown component type \"" + typeName + "\"");
      continue;
    }
    std::unique_ptr<Component> c = type->Create();
    if (!c) {
      ErrorAt(pending.path, "component type \"" + typeName + "\" cannot be created");
      continue;
    }
    // The object takes ownership; the raw pointer is kept only to pair the component with its
    // entry.
    Component* raw = go->AddComponent(std::move(c));
    pending.components.push_back(PendingComponent{&entry, raw});
  }
}

void ContentFileReader::ApplySettings(const nlohmann::json& node, GameObject* go, const std::string& path,
                                      std::initializer_list<std::string_view> also) {
  // Messages in here start from this object's path, so the caller's path is set aside and put back
  // at the end. The scopes opened in between must have closed by then, as their marks are lengths
  // within this path.
  std::string saved = std::exchange(path_, path);
  for (auto it = node.begin(); it != node.end(); ++it) {
    const std::string& key = it.key();
    const nlohmann::json& v = it.value();
    ContentPathScope scope(*this, PathSegment('.', key));
    if (key == "tag") {
      std::string tag;
      // Each setter runs only after a successful read, so an ill-typed value leaves the setting as
      // it was, for an instance the template's.
      if (ContentValue::ReadString(tag, v, *this)) go->SetTag(tag);
    } else if (key == "layer") {
      int layer = 0;
      if (ContentValue::ReadInteger(layer, v, *this)) go->SetLayer(layer);
    } else if (key == "active") {
      bool active = true;
      if (ContentValue::ReadBool(active, v, *this)) go->SetActive(active);
    } else if (key == "transform") {
      if (!v.is_object()) {
        Error("expected an object, got " + ContentValue::Quote(v));
        continue;
      }
      Transform* t = go->GetTransform();
      // Position, rotation and scale are set one by one; a key not given keeps its present value,
      // which lets an instance move without losing the template's scale.
      for (auto tt = v.begin(); tt != v.end(); ++tt) {
        ContentPathScope inner(*this, PathSegment('.', tt.key()));
        if (tt.key() == "position") {
          Vec3 p;
          if (ContentValue::ReadVec<3>(p, tt.value(), *this)) t->SetLocalPosition(p);
        } else if (tt.key() == "rotation") {
          Quat q;
          if (ContentValue::ReadQuat(q, tt.value(), *this)) t->SetLocalRotation(q);
        } else if (tt.key() == "scale") {
          Vec3 s;
          if (ContentValue::ReadVec<3>(s, tt.value(), *this)) t->SetLocalScale(s);
        } else {
          Error("unknown key \"" + tt.key() + "\"");
        }
      }
    } else if (key == "name" && HasKey(also, "rename")) {
      // "rename" in also is a switch from ApplyOverrides: only there does "name" rename the
      // object. CreateObject has already set the name and lists "name" just to have it accepted.
      std::string name;
      if (ContentValue::ReadString(name, v, *this)) go->SetName(name);
    } else if (!HasKey(also, key)) {
      ErrorAt(path, "unknown key \"" + key + "\"");
    }
  }
  path_ = std::move(saved);
}

// ---------------------------------------------------------------- second pass

void ContentFileReader::ReadComponent(Component* c, const nlohmann::json& node, const std::string& objectPath,
                                      std::initializer_list<std::string_view> reserved) {
  const TypeInfo& type = c->GetType();
  // Gives field errors a path such as "Car/Wheels/FL:WheelCollider._radius".
  std::string saved = std::exchange(path_, objectPath + ":" + type.Name());
  // "enabled" belongs to the component itself, not to its reflected fields, so it is read here and
  // both callers list it as reserved for the field reader.
  if (auto it = node.find("enabled"); it != node.end()) {
    ContentPathScope scope(*this, ".enabled");
    bool enabled = true;
    if (ContentValue::ReadBool(enabled, *it, *this)) c->SetEnabled(enabled);
  }
  ContentValue::ReadFields(type.Fields(), type.FieldOwner(c), node, *this, reserved);
  path_ = std::move(saved);
}

void ContentFileReader::ReadFields() {
  // Overrides come after every object's own fields, so they win.
  for (auto& p : pending_) {
    // Objects and components are looked up again through their references, and those that are gone
    // by now are passed over.
    if (!Alive(p.object.Get())) continue;
    for (auto& pc : p.components)
      if (Component* c = pc.component.Get()) ReadComponent(c, *pc.node, p.path, {"type", "enabled"});
  }
  for (auto& p : pending_) {
    // Only instances take overrides; on a plain object CreateObject has already reported the key.
    if (!p.instance || !Alive(p.object.Get())) continue;
    if (auto it = p.node->find("overrides"); it != p.node->end()) ApplyOverrides(*it, p.object.Get(), p.path);
  }
}

// Each key names a target below the instance root. "Rim:MeshRenderer" sets fields of that
// component on Rim, ":Wheel" those of a component on the root itself, and "Rim" without a colon
// changes the object's settings. A target that is not found is reported and the other overrides
// still apply.
void ContentFileReader::ApplyOverrides(const nlohmann::json& overrides, GameObject* root, const std::string& rootPath) {
  if (!overrides.is_object()) {
    ErrorAt(rootPath, "expected an object for \"overrides\", got " + ContentValue::Quote(overrides));
    return;
  }
  for (auto it = overrides.begin(); it != overrides.end(); ++it) {
    const std::string& key = it.key();
    const size_t colon = key.rfind(':');
    const std::string objectPath = colon == std::string::npos ? key : key.substr(0, colon);
    // The children that the instance's own node adds exist by now too, so an override can reach
    // them as well as the template's.
    Transform* t = objectPath.empty() ? root->GetTransform() : root->GetTransform()->Find(objectPath);
    const std::string fullPath = objectPath.empty() ? rootPath : rootPath + "/" + objectPath;
    if (!t) {
      ErrorAt(rootPath, "override target \"" + key + "\" not found");
      continue;
    }
    if (colon == std::string::npos) {
      if (!it.value().is_object()) {
        ErrorAt(fullPath, "expected an object, got " + ContentValue::Quote(it.value()));
        continue;
      }
      ApplySettings(it.value(), t->GetGameObject(), fullPath, {"rename"});
      continue;
    }
    const std::string typeName = key.substr(colon + 1);
    Component* c = FirstOfType(t->GetGameObject(), typeName);
    if (!c) {
      ErrorAt(rootPath, "override target \"" + key + "\" not found");
      continue;
    }
    // "type" is not reserved here, unlike in a component list: the key already names the
    // component.
    ReadComponent(c, it.value(), fullPath, {"enabled"});
  }
}

// ---------------------------------------------------------------- references

GameObject* ContentFileReader::FindInFile(std::string_view path) const {
  const size_t slash = path.find('/');
  // For "Car/Body/Wheel" the root name is "Car" and the rest, "Body/Wheel", is searched below it.
  // Without a slash substr takes the whole text.
  const std::string_view rootName = path.substr(0, slash);
  for (auto& r : roots_) {
    GameObject* root = r.Get();
    if (!root || root->Name() != rootName) continue;
    if (slash == std::string_view::npos) return root;
    Transform* t = root->GetTransform()->Find(path.substr(slash + 1));
    // The first root of that name decides: if the rest of the path is not under it, later roots of
    // the same name are not tried.
    return t ? t->GetGameObject() : nullptr;
  }
  return nullptr;
}

// Returns the target as the wanted type, or null after reporting why. The cast function does the
// type test: it gets an Object and returns null if that is not of the wanted type. Errors carry
// path_, so they name the field that holds the reference.
void* ContentFileReader::ResolveRef(std::string_view ref, const std::type_info& wanted, void* (*cast)(Object*)) {
  const ParsedRef r = ParseRef(ref);
  const std::string quoted = "\"" + std::string(ref) + "\"";
  GameObject* go = nullptr;
  std::string where;
  if (!r.file.empty()) {
    // The result points at the template's own object, not at a copy. The template is loaded now if
    // it has not been already.
    GameObject* tpl = db_.LoadTemplate(r.file);
    if (!tpl) {
      Error("dangling reference " + quoted + ": no template \"" + r.file + "\"");
      return nullptr;
    }
    if (r.objectPath.empty()) {
      go = tpl;
    } else if (Transform* t = tpl->GetTransform()->Find(r.objectPath)) {
      go = t->GetGameObject();
    }
    where = r.objectPath.empty() ? r.file : r.file + "#" + r.objectPath;
  } else {
    // A type alone, such as ":Wheel", names no object within the file, so it ends as a dangling
    // reference below.
    go = r.objectPath.empty() ? nullptr : FindInFile(r.objectPath);
    where = r.objectPath;
  }
  if (!go) {
    Error("dangling reference " + quoted + ": no object \"" + where + "\"");
    return nullptr;
  }
  if (!r.type.empty()) {
    Component* c = FirstOfType(go, r.type);
    if (!c) {
      Error("dangling reference " + quoted + ": no " + r.type + " on \"" + where + "\"");
      return nullptr;
    }
    void* target = cast(c);
    // The named component exists but is of another type than the field takes. No other component
    // is tried, since the reference asked for this one.
    if (!target) Error("reference " + quoted + " is not a " + ShortTypeName(wanted));
    return target;
  }
  // Without a type the object itself is tried first, which serves fields that hold a GameObject,
  // and then its components in order. A field for a MeshRenderer given "Car/Body" gets the first
  // MeshRenderer on Body.
  if (void* target = cast(go)) return target;
  for (auto& c : go->Components())
    if (void* target = cast(c.get())) return target;
  Error("dangling reference " + quoted + ": no " + ShortTypeName(wanted) + " on \"" + where + "\"");
  return nullptr;
}

const void* ContentFileReader::LoadPlainAsset(std::string_view path, const std::type_info& type,
                                              PlainAssetLoader load) {
  const void* asset = db_.LoadPlainAsset(path, type, load);
  // The database reports what is wrong with the file itself, and only once; this adds the place
  // that refers to it, so each field left empty is named.
  if (!asset) Error("missing asset \"" + std::string(path) + "\"");
  return asset;
}

}  // namespace Engine

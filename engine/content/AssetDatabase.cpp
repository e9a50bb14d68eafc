/*
 * Resolves the asset folder, caches what is read from it, builds templates, plain assets and
 * scenes, and writes object trees back to the same JSON form. LoadJson sits under every loader and
 * remembers failures as well as values, so a bad file is read and reported once. Objects are built
 * by a ContentFileReader in two passes, first the objects and then their fields, with activation
 * suspended across both. The pointer-to-path maps filled while loading are what the writer later
 * uses to turn pointers back into asset paths. Entries are marked as loading while they are built,
 * which is how a file that contains itself is noticed.
 */
#include "engine/content/AssetDatabase.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/content/ContentFileReader.h"
#include "engine/core/ContentSource.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Storage.h"
#include "engine/core/Transform.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {

// A place the asset folder may be, as Root() tries them.
struct RootCandidate {
  std::string where;   // how the place was found, for messages
  std::string folder;  // empty when the place names none
  bool asked = false;  // asked for (taken whether it exists or not), else taken only when it exists
  std::string unset;   // what an empty folder means, for messages
};

// The error_code overload does not throw; a folder that cannot be examined counts as absent.
bool IsFolder(const std::string& folder) {
  std::error_code ec;
  return !folder.empty() && fs::is_directory(folder, ec);
}

// The folder named on the first line of a path file; relative to the file's folder.
std::string ReadPathFile(const fs::path& file) {
  // Gives an empty string when the file is missing or its first line is blank, and Taken then
  // passes the place over.
  const std::optional<std::string> text = ReadFile(file.string());
  if (!text) return {};
  // Without a newline find gives npos and the whole text is the line. The loop below also strips
  // the '\r' of a Windows line end, which would otherwise become part of the folder's name.
  std::string line = text->substr(0, text->find('\n'));
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
  if (line.empty()) return {};
  const fs::path folder(line);
  // In /opt/game/bin/assets.path the line "../assets" becomes /opt/game/assets. The ".." is folded
  // in the text alone, without looking at the disk or following links.
  return (folder.is_absolute() ? folder : file.parent_path() / folder).lexically_normal().string();
}

// The places beside the executable, looked up once: they do not move while it runs.
const std::vector<RootCandidate>& ExecutableCandidates() {
  // The lambda runs on the first call only, so the content of assets.path is fixed then too:
  // editing it takes effect at the next start.
  static const std::vector<RootCandidate> candidates = [] {
    std::vector<RootCandidate> list;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // An unreadable link leaves the list empty for the whole run; the other places still apply.
    if (ec) return list;
    const fs::path dir = exe.parent_path();
    const fs::path pathFile = dir / "assets.path";
    list.push_back(
        {"named in " + pathFile.string(), ReadPathFile(pathFile), false, pathFile.string() + " (no such file)"});
    // For /opt/game/bin/app, dir is /opt/game/bin, so this is /opt/game/share/rustwind and the
    // next one /opt/game/assets.
    list.push_back({"installed beside the executable", (dir.parent_path() / "share" / "rustwind").string()});
    list.push_back({"beside the executable", (dir.parent_path() / "assets").string()});
    return list;
  }();
  return candidates;
}

// Every place in Root()'s order.
std::vector<RootCandidate> RootCandidates(const std::string& appRoot) {
  // The order here is the priority: Root() takes the first entry that Taken accepts. The
  // environment and appRoot are looked at on each call, unlike the places beside the executable.
  std::vector<RootCandidate> list;
  const char* env = std::getenv("RW_ASSETS");
  list.push_back({"$RW_ASSETS", env ? env : "", true, "$RW_ASSETS (not set)"});
  // It has no unset text, which is how RootSearch knows to leave it out when no folder was set.
  list.push_back({"set by the application", appRoot, true});
  for (const RootCandidate& c : ExecutableCandidates()) list.push_back(c);
  // Asked for and never empty, so it is accepted whenever the search gets this far.
  list.push_back({"the working folder", "assets", true});
  return list;
}

// An asked-for folder wins even when it does not exist, so a mistyped $RW_ASSETS shows up as
// missing files rather than as content from some other folder.
bool Taken(const RootCandidate& c) { return !c.folder.empty() && (c.asked || IsFolder(c.folder)); }

// "scenes/menu.json" gives "menu".
std::string Stem(std::string_view path) { return fs::path(std::string(path)).stem().string(); }

// Paths of objects and components for written references.
class ContentFileWriter final : public ContentWriteContext {
 public:
  ContentFileWriter(AssetDatabase& db, const GameObject* root) : db_(db), root_(root) {}

  // Turns a pointer into the reference string that ContentFileReader::ResolveRef reads. A JSON
  // null means no reference: for a null target, for a component without an object, and for a
  // target that cannot be named, which is also reported.
  nlohmann::json RefPath(const Object* target) override {
    const GameObject* go = dynamic_cast<const GameObject*>(target);
    const Component* c = nullptr;
    if (!go) {
      c = dynamic_cast<const Component*>(target);
      if (!c || !c->GetGameObject()) return nullptr;
      go = c->GetGameObject();
    }
    // For a component the type is appended, as in "Car/Body:Rigidbody"; a reference to the object
    // itself carries none.
    const std::string type = c ? ":" + c->GetType().Name() : "";
    // Inside the written tree: the path from the root's name.
    std::string path;
    // The walk climbs from the target and stops at root_, so top equals root_ exactly when the
    // target is inside the written tree. Otherwise top ends as the outermost ancestor, the only
    // object that can be a loaded template's root.
    const GameObject* top = go;
    bool nameable = true;
    for (const GameObject* o = go; o; o = o->ParentObject()) {
      // Names are put in front while climbing: "FL", then "Wheels/FL", then "Car/Wheels/FL".
      path = path.empty() ? o->Name() : o->Name() + "/" + path;
      top = o;
      nameable = nameable && Nameable(o);
      if (o == root_) break;
    }
    if (!nameable) {
      // Reading the path back would find another object (or none).
      db_.ReportError("writing " + root_->Name() + ": a reference to \"" + path + type +
                      "\" is left empty: a name on its path is shared by an earlier sibling or holds a '/'");
      return nullptr;
    }
    if (top == root_) return path + type;
    // Inside a loaded template: its asset path, then the path from its root.
    const std::string file = db_.AssetPathOf(top);
    if (!file.empty()) {
      std::string inner;
      // Leaves out the template root's own name, since a path after '#' starts below it. Body in
      // templates/car.json gives "templates/car.json#Body", the root itself just the file.
      for (const GameObject* o = go; o != top; o = o->ParentObject())
        inner = inner.empty() ? o->Name() : o->Name() + "/" + inner;
      return file + (inner.empty() ? "" : "#" + inner) + type;
    }
    db_.ReportError("writing " + root_->Name() + ": a reference to \"" + path + type +
                    "\" outside the written objects is left empty");
    return nullptr;
  }

  // A path step finds this object: no '/' in its name and no earlier sibling of that name.
  static bool Nameable(const GameObject* o) {
    if (o->Name().find('/') != std::string::npos) return false;
    const GameObject* parent = o->ParentObject();
    if (!parent) return true;
    // Siblings are scanned in order, as the first child of a name wins on reading. With children
    // FL, FR, FL the first FL is reached before any namesake and passes, while the third meets the
    // first and fails.
    for (Transform* sibling : parent->GetTransform()->Children()) {
      if (sibling->GetGameObject() == o) return true;
      if (sibling->GetGameObject()->Name() == o->Name()) return false;
    }
    return true;
  }

  nlohmann::json AssetPath(const void* asset) override {
    // The argument is a const void*, so this picks the overload that searches plain assets, not
    // template roots.
    const std::string path = db_.AssetPathOf(asset);
    if (path.empty()) {
      db_.ReportError("writing " + root_->Name() + ": a plain asset that was not loaded from a file is left empty");
      return nullptr;
    }
    return path;
  }

  // Writes one object and, by recursion, its children, keeping only what differs from the defaults
  // a reader starts with. Objects copied from a template are written out in full; no "template"
  // key is produced.
  nlohmann::json Object(const GameObject* go) {
    nlohmann::json o = nlohmann::json::object();
    o["name"] = go->Name();
    if (go->Tag() != "Untagged") o["tag"] = go->Tag();
    if (go->Layer() != 0) o["layer"] = go->Layer();
    if (!go->ActiveSelf()) o["active"] = false;
    const Transform* t = go->GetTransform();
    nlohmann::json tj = nlohmann::json::object();
    if (t->LocalPosition() != Vec3(0.0f)) tj["position"] = ContentValue::WriteVec<3>(t->LocalPosition());
    // Compared by angle with a small tolerance, so rounding noise in the quaternion does not add a
    // "rotation" key.
    if (Math::Angle(t->LocalRotation(), Math::Identity()) > 1e-4f)
      tj["rotation"] = ContentValue::WriteQuat(t->LocalRotation());
    if (t->LocalScale() != Vec3(1.0f)) tj["scale"] = ContentValue::WriteVec<3>(t->LocalScale());
    if (!tj.empty()) o["transform"] = std::move(tj);

    nlohmann::json components = nlohmann::json::array();
    for (auto& c : go->Components()) {
      // The Transform is one of the components but was written above as "transform"; the reader
      // rejects it in the component list.
      if (c.get() == t) continue;
      const TypeInfo& type = c->GetType();
      nlohmann::json cj = nlohmann::json::object();
      cj["type"] = type.Name();
      if (!c->Enabled()) cj["enabled"] = false;
      // A new component of the same type supplies the defaults to compare with. When the type
      // cannot create one, every field is written.
      std::unique_ptr<Component> fresh = type.Create();
      for (auto& f : type.Fields()) {
        // Both values are compared in their JSON form, so fields of any type need no comparison of
        // their own. Changing a default in the component's code therefore also changes what files
        // that leave the field out will load.
        nlohmann::json v = f->Write(type.FieldOwner(c.get()), *this);
        if (fresh && f->Write(type.FieldOwner(fresh.get()), *this) == v) continue;
        cj[f->Name()] = std::move(v);
      }
      components.push_back(std::move(cj));
    }
    if (!components.empty()) o["components"] = std::move(components);

    nlohmann::json children = nlohmann::json::array();
    for (Transform* child : t->Children()) children.push_back(Object(child->GetGameObject()));
    if (!children.empty()) o["children"] = std::move(children);
    return o;
  }

 private:
  AssetDatabase& db_;
  const GameObject* root_;
};

}  // namespace

AssetDatabase::AssetDatabase() {
  RegisterEngineTypes();
  // The lookup holds this, so the destructor has to withdraw it before the database is gone.
  Content::SetFolderLookup(this, [this] { return Root(); });  // fonts and other readers outside the database
}
AssetDatabase::~AssetDatabase() { Content::ClearFolderLookup(this); }

// Only the side effect counts: the first use of StaticType() registers the type by name.
void AssetDatabase::RegisterEngineTypes() { static_cast<void>(Transform::StaticType()); }

AssetDatabase& AssetDatabase::Get() { return Runtime::Get().Service<AssetDatabase>(); }

// Worked out anew on each call, so SetRoot takes effect at once for files not yet read; those
// already cached stay as they are.
std::string AssetDatabase::Root() const {
  for (const RootCandidate& c : RootCandidates(appRoot_))
    if (Taken(c)) return c.folder;
  return "assets";
}

// Follows the same list and the same Taken test as Root(), so the place marked "used" is the one
// Root() returns.
std::string AssetDatabase::RootSearch() const {
  std::string out;
  for (const RootCandidate& c : RootCandidates(appRoot_)) {
    if (c.folder.empty() && c.unset.empty()) continue;  // an unset application folder is no place
    if (!out.empty()) out += "; ";
    if (c.folder.empty()) {
      out += c.unset;
      continue;
    }
    std::error_code ec;
    out += fs::absolute(c.folder, ec).lexically_normal().string() + " (" + c.where;
    // Both notes can apply to an asked-for folder: "/x ($RW_ASSETS, no such folder, used)".
    if (!IsFolder(c.folder)) out += ", no such folder";
    if (Taken(c)) {
      out += ", used)";
      break;
    }
    out += ")";
  }
  return out;
}

std::string AssetDatabase::FullPath(std::string_view assetPath) const {
  return (fs::path(Root()) / std::string(assetPath)).string();
}

void AssetDatabase::ReportError(const std::string& text) {
  // The whole text is the key, so the same mistake at two places in a file is logged twice, and
  // repeated loads of one place only once.
  if (!reported_.insert(text).second) return;
  Log::Error("[Content] {}", text);
}

// ---------------------------------------------------------------- files

const nlohmann::json* AssetDatabase::LoadJson(std::string_view path) {
  // The key is the path as spelled: "a.json" and "./a.json" are two entries, each read on its own.
  if (auto it = json_.find(path); it != json_.end()) return it->second.failed ? nullptr : &it->second.value;
  // The entry is made before reading, so a missing file is remembered as failed. Entries are not
  // erased and std::map does not move them, so returned pointers last as long as the database;
  // ContentFileReader keeps pointers into these values between its passes.
  JsonEntry& entry = json_[std::string(path)];
  const std::optional<std::string> text = Content::Read(path);
  if (!text) {
    entry.failed = true;
    ReportError("assets/" + std::string(path) + ": file not found");
    return nullptr;
  }
  try {
    // Exceptions stay on because the message, with its line and column, goes into the report.
    entry.value = nlohmann::json::parse(*text, nullptr, true, /*ignore_comments=*/true);
  } catch (const nlohmann::json::parse_error& e) {
    entry.failed = true;
    std::string what = e.what();
    // Drop the library's "[json.exception.parse_error.101] " tag.
    if (const size_t close = what.find("] "); what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
      what = what.substr(close + 2);
    ReportError("assets/" + std::string(path) + ": bad JSON: " + what);
    return nullptr;
  }
  return &entry.value;
}

// Asked by ContentFileReader before it loads a nested template: when a.json holds an instance of
// b.json and b.json one of a.json, the entry for a.json is still loading at that point.
bool AssetDatabase::TemplateLoading(std::string_view path) const {
  auto it = templates_.find(path);
  return it != templates_.end() && it->second.loading;
}

GameObject* AssetDatabase::LoadTemplate(std::string_view path) {
  // An entry with an empty root also ends here, so a failed template gives null without another
  // attempt.
  if (auto it = templates_.find(path); it != templates_.end()) return it->second.root.Get();
  // Nested templates add entries to this map while the reference is in use; std::map keeps it
  // valid.
  TemplateEntry& entry = templates_[std::string(path)];
  const nlohmann::json* json = LoadJson(path);
  if (!json) return nullptr;
  if (!json->is_object()) {
    ReportError("assets/" + std::string(path) + ": a template file holds one object");
    return nullptr;
  }
  entry.loading = true;
  ContentFileReader reader(*this, std::string(path), Runtime::Get().Scenes().TemplateScene());
  {
    // Held until the fields are read, so that no component becomes active with its fields half
    // set.
    ObjectOps::SuspendActivation suspend;
    GameObject* root = reader.CreateRoot(*json);
    if (root) {
      // Root and path are recorded before ReadFields, so a field that refers to this same file
      // finds the root here instead of starting another load.
      entry.root = root;
      templatePaths_[root] = std::string(path);
      reader.ReadFields();
    }
  }
  entry.loading = false;
  return entry.root.Get();
}

const void* AssetDatabase::LoadPlainAsset(std::string_view path, const std::type_info& type, PlainAssetLoader load) {
  if (auto it = plain_.find(path); it != plain_.end()) {
    PlainEntry& e = it->second;
    // Tested before the asset pointer, which is still null while the loader runs; a later test
    // would return null without naming the cycle.
    if (e.loading) {
      ReportError("assets/" + std::string(path) + ": the asset refers to itself");
      return nullptr;
    }
    if (!e.asset) return nullptr;
    // LoadAsset casts the result to T unchecked, so a cached asset may only be given out as the
    // type it was built as.
    if (e.type != std::type_index(type)) {
      ReportError("assets/" + std::string(path) + ": asked for as another type than before");
      return nullptr;
    }
    return e.asset.get();
  }
  PlainEntry& entry = plain_[std::string(path)];
  entry.type = type;
  const nlohmann::json* json = LoadJson(path);
  if (!json) return nullptr;
  entry.loading = true;
  // No scene is given, as a plain asset creates no objects; the reader serves for error paths and
  // references.
  ContentFileReader reader(*this, std::string(path), nullptr);
  std::shared_ptr<const void> asset = load(*json, reader);
  entry.loading = false;
  entry.asset = std::move(asset);
  plainPaths_[entry.asset.get()] = std::string(path);
  return entry.asset.get();
}

// The overload is chosen by the pointer's static type: a template root passed as const void* would
// be looked up among the plain assets and not found.
std::string AssetDatabase::AssetPathOf(const GameObject* templateRoot) const {
  auto it = templatePaths_.find(templateRoot);
  return it == templatePaths_.end() ? std::string() : it->second;
}

std::string AssetDatabase::AssetPathOf(const void* plainAsset) const {
  auto it = plainPaths_.find(plainAsset);
  return it == plainPaths_.end() ? std::string() : it->second;
}

// ---------------------------------------------------------------- scenes

bool AssetDatabase::RegisterScenes(SceneManager& scenes) {
  static constexpr const char* kList = "scenes/build.json";
  const nlohmann::json* json = LoadJson(kList);
  if (!json) return false;
  ContentFileReader reader(*this, kList, nullptr);
  if (!json->is_object() || !json->contains("scenes") || !(*json)["scenes"].is_array()) {
    reader.ErrorAt("", "expected {\"scenes\": [...]}");
    return false;
  }
  const nlohmann::json& list = (*json)["scenes"];
  std::set<int> listed;
  for (size_t i = 0; i < list.size(); ++i) {
    const nlohmann::json& e = list[i];
    // Gives errors below a path such as "scenes[1].index"; the inner scopes add the last part.
    ContentPathScope scope(reader, "scenes[" + std::to_string(i) + "]");
    int index = -1;
    std::string file, name;
    if (!e.is_object() || !e.contains("index") || !e.contains("file")) {
      reader.Error("expected {\"index\": ..., \"file\": ...}, got " + ContentValue::Quote(e));
      continue;
    }
    bool ok = true;
    {
      ContentPathScope s(reader, ".index");
      // The read comes before "&& ok", so every key is checked and all faults of an entry are
      // reported in one run.
      ok = ContentValue::ReadInteger(index, e["index"], reader) && ok;
    }
    {
      ContentPathScope s(reader, ".file");
      ok = ContentValue::ReadString(file, e["file"], reader) && ok;
    }
    // The default when no "name" is given: "scenes/menu.json" registers as "menu".
    name = Stem(file);
    if (e.contains("name")) {
      ContentPathScope s(reader, ".name");
      ok = ContentValue::ReadString(name, e["name"], reader) && ok;
    }
    if (!ok) continue;
    if (!listed.insert(index).second)
      reader.Error("build index " + std::to_string(index) + " is listed twice; the last wins");
    // Nothing is opened yet; a missing scene file is reported when the scene is loaded. The file
    // name is captured by value because the local ends with this iteration.
    scenes.Register(index, name, [this, file](Scene& scene) { InstantiateScene(file, scene); });
  }
  // True even when single entries were skipped; only an unusable list gives false.
  return true;
}

std::vector<GameObject*> AssetDatabase::InstantiateScene(std::string_view path, Scene& scene) {
  std::vector<GameObject*> roots;
  const nlohmann::json* json = LoadJson(path);
  if (!json) return roots;
  ContentFileReader reader(*this, std::string(path), &scene);
  if (!json->is_object() || !json->contains("objects") || !(*json)["objects"].is_array()) {
    reader.ErrorAt("", "expected {\"objects\": [...]}");
    return roots;
  }
  {
    ObjectOps::SuspendActivation suspend;
    // Every root is created before any field is read, so a reference may name an object further
    // down the file.
    for (const auto& node : (*json)["objects"]) reader.CreateRoot(node);
    reader.ReadFields();
  }
  // Collected after ReadFields and through the reader's references, so an object that no longer
  // exists is left out.
  for (auto& r : reader.Roots())
    if (GameObject* go = r.Get()) roots.push_back(go);
  // Outside a scene load the new objects start their lifecycle here.
  if (!ObjectOps::ActivationSuspended())
    for (GameObject* go : roots) ObjectOps::RefreshActive(go);
  return roots;
}

// ---------------------------------------------------------------- writing

nlohmann::json AssetDatabase::WriteTemplate(const GameObject* root) {
  // A null or destroyed root gives JSON null, which SaveTemplate takes as failure before touching
  // the file.
  if (!Alive(root)) return nullptr;
  ContentFileWriter writer(*this, root);
  return writer.Object(root);
}

bool AssetDatabase::SaveTemplate(const GameObject* root, std::string_view path) {
  const nlohmann::json json = WriteTemplate(root);
  if (json.is_null()) return false;
  std::string error;
  // Text fields that are not UTF-8 are written with replacement characters
  // rather than failing the whole file.
  const std::string text = json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  // The caches are not updated: a path loaded earlier keeps its earlier content in this database.
  if (!WriteFileAtomic(FullPath(path), text, &error)) {
    Log::Error("[Content] cannot write assets/{}: {}", path, error);
    return false;
  }
  return true;
}

}  // namespace Engine

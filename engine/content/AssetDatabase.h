#pragma once
// Content files under the asset folder: object templates, scenes and plain
// content assets, each file read once.
//
// File format (JSON; // and /* */ comments allowed)
//
// Object:
//   {
//     "name": "Car",                          // default "GameObject"
//     "tag": "Untagged", "layer": 0, "active": true,
//     "transform": {"position": [0, 0, 0],    // local pose; each key optional
//                   "rotation": [0, 90, 0],   // Euler degrees (or a quaternion [x, y, z, w])
//                   "scale": [1, 1, 1]},
//     "components": [{"type": "BoxCollider", "enabled": true, "_size": [1, 1, 1]}],
//     "children": [ ...objects... ]
//   }
// Component entries name a registered component type and set any of its
// serialised fields (the field forms are listed in engine/core/TypeInfo.h);
// fields not given keep the defaults of a fresh component. The Transform is set
// through "transform", never listed.
//
// Template instance (an object copied from another template file):
//   {
//     "template": "templates/wheel.json",
//     "name": "Wheel FL", "tag": ..., "layer": ..., "active": ..., "transform": {...},
//     "overrides": {
//       "Rim:MeshRenderer": {"_color": "#ff8800"},   // component fields, path from the instance root
//       ":Wheel": {"_radius": 0.4},                  // a component of the instance root
//       "Rim": {"active": false}                     // object settings (name, tag, layer, active, transform)
//     },
//     "components": [...], "children": [...]        // added to the instance root
//   }
// Settings not given keep the template's. A template file may itself be an
// instance (a variant of another template).
//
// Template file: one object (or instance). Scene file: {"objects": [ ... ]}.
// scenes/build.json lists the scenes by build index:
//   {"scenes": [{"index": 0, "name": "MainMenu", "file": "scenes/menu.json"}, ...]}
//
// References (Ref<T> fields):
//   "Car/Body/Wheel FL:WheelCollider"   an object of this file by its path from a root
//                                       object's name, then the first component of that
//                                       type on it
//   "Car/Body"                          the object itself, or its first component that is a T
//   "templates/wheel.json"              the root of another template file (or its first T)
//   "templates/car.json#Body:Rigidbody" inside another template, the path from its root
//   null or ""                          no reference
// Paths name objects by their names; the first child of a name wins.
//
// Errors in content (unknown component type, unknown or ill-typed field,
// unknown enum name, dangling reference, missing file, bad JSON) are logged once
// each as
//   [Content] assets/<file>: <path inside the file>: <what is wrong>
// with paths like "Car/Wheels/FL:WheelCollider._radius"; the faulty part is
// skipped and the rest of the file loads.
//
// The database is a runtime service (Runtime::Get().Service<AssetDatabase>(),
// or AssetDatabase::Get()): its templates live in the runtime's template scene
// and go with it.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeInfo.h"

namespace Engine {

class Scene;
class SceneManager;

class AssetDatabase final : public RuntimeSystem {
 public:
  AssetDatabase();
  ~AssetDatabase() override;

  // The current runtime's database.
  static AssetDatabase& Get();

  // The asset folder, the first of: $RW_ASSETS; the folder set here; the
  // folder named in "assets.path" beside the executable (a build tree writes
  // it); <exe>/../share/rustwind (an installed game); <exe>/../assets; else
  // ./assets. The three beside the executable count only when the folder exists.
  void SetRoot(std::string folder) { appRoot_ = std::move(folder); }
  std::string Root() const;
  // Every place Root() looked, in order, up to the one it took, each with what
  // was found there: for errors that must say where the content was sought.
  std::string RootSearch() const;
  std::string FullPath(std::string_view assetPath) const;

  // A parsed content file; null (one error) when missing or not JSON.
  const nlohmann::json* LoadJson(std::string_view path);

  // A template object in the template scene; copy it with Engine::Instantiate.
  // Null (one error) when the file is missing or holds no object.
  GameObject* LoadTemplate(std::string_view path);

  // A plain asset: a struct with Reflect read from the file's JSON object.
  template <class T>
  const T* LoadAsset(std::string_view path) {
    return static_cast<const T*>(LoadPlainAsset(path, typeid(T), &ContentValue::LoadPlain<T>));
  }
  const void* LoadPlainAsset(std::string_view path, const std::type_info& type, PlainAssetLoader load);

  // The asset path a template root or a plain asset was loaded from ("" when none).
  std::string AssetPathOf(const GameObject* templateRoot) const;
  std::string AssetPathOf(const void* plainAsset) const;

  // Registers every scene of scenes/build.json with the scene manager; loading
  // one builds its file's objects into the new scene (before any Awake runs).
  // False when the list is missing or broken.
  bool RegisterScenes(SceneManager& scenes);
  // Builds the objects of a scene file into a scene; returns its root objects.
  std::vector<GameObject*> InstantiateScene(std::string_view path, Scene& scene);

  // The content form of an object tree (a template file). References inside
  // the tree become paths within it, references to loaded templates and plain
  // assets become asset paths; fields equal to a fresh component's are left out.
  nlohmann::json WriteTemplate(const GameObject* root);
  // Writes the content form to a file under the asset folder (atomically).
  bool SaveTemplate(const GameObject* root, std::string_view path);

  // Logs "[Content] <text>" unless the same line was logged before.
  void ReportError(const std::string& text);

 private:
  friend class ContentFileReader;
  struct JsonEntry {
    bool failed = false;
    nlohmann::json value;
  };
  struct TemplateEntry {
    Ref<GameObject> root;  // empty when the file failed
    bool loading = false;
  };
  struct PlainEntry {
    std::type_index type = typeid(void);
    std::shared_ptr<const void> asset;
    bool loading = false;
  };
  // True while the template's file is being built (an instance of it inside
  // would contain itself).
  bool TemplateLoading(std::string_view path) const;
  static void RegisterEngineTypes();

  std::string appRoot_;
  std::map<std::string, JsonEntry, std::less<>> json_;
  std::map<std::string, TemplateEntry, std::less<>> templates_;
  std::map<std::string, PlainEntry, std::less<>> plain_;
  std::map<const GameObject*, std::string> templatePaths_;
  std::map<const void*, std::string> plainPaths_;
  std::set<std::string, std::less<>> reported_;
};

}  // namespace Engine

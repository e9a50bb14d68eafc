#pragma once
// Scenes by build index. Loading replaces the loaded scene; objects marked to
// survive loads live in the separate "kept" scene. Templates live in a scene
// that is never live: their components never run.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/SlotList.h"

namespace Engine {

class GameObject;

enum class LoadSceneMode { Single };

class Scene {
  struct ObjectSlot {
    static size_t& Of(GameObject& go);
  };

 public:
  // Creation order (objects moved in come last); removal is O(1).
  using ObjectList = SlotList<std::unique_ptr<GameObject>, ObjectSlot>;

  Scene(std::string name, int buildIndex, bool live) : name_(std::move(name)), buildIndex_(buildIndex), live_(live) {}
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& Name() const { return name_; }
  int BuildIndex() const { return buildIndex_; }
  // A live scene runs its objects' lifecycle; the template scene does not.
  bool IsLive() const { return live_; }
  bool IsLoaded() const { return loaded_; }

  std::vector<GameObject*> RootObjects() const;
  const ObjectList& AllObjects() const { return objects_; }

 private:
  friend class GameObject;
  friend class SceneManager;
  friend struct ObjectOps;
  void Adopt(std::unique_ptr<GameObject> object);
  std::unique_ptr<GameObject> Release(GameObject* object);
  void DestroyAll();

  std::string name_;
  int buildIndex_;
  bool live_;
  bool loaded_ = false;
  ObjectList objects_;
};

class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;

  SceneManager();
  ~SceneManager();

  // Scene content by build index; the builder creates the scene's objects.
  void Register(int buildIndex, std::string name, Builder builder);
  bool HasScene(int buildIndex) const { return builders_.count(buildIndex) != 0; }

  // Replaces the loaded scene. Requested during a frame, it happens at the end of
  // that frame; outside a frame, at once. Returns false for an unknown index.
  bool LoadScene(int buildIndex);

  Scene* ActiveScene() const { return active_.get(); }
  Scene* KeptScene() const { return kept_.get(); }
  Scene* TemplateScene() const { return templates_.get(); }
  // The live scenes: the active one, then the kept one.
  std::vector<Scene*> LoadedScenes() const;

  Event<Scene&, LoadSceneMode> sceneLoaded;
  Event<Scene&, Scene&> activeSceneChanged;

  // Engine internals.
  bool HasPendingLoad() const { return pendingLoad_ >= 0; }
  void ProcessPendingLoad();
  void MoveToKept(GameObject* root);
  void Shutdown();

 private:
  void DoLoad(int buildIndex);
  struct Entry {
    std::string name;
    Builder builder;
  };
  std::map<int, Entry> builders_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> kept_;
  std::unique_ptr<Scene> templates_;
  int pendingLoad_ = -1;
  bool loading_ = false;
};

}  // namespace Engine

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

namespace Engine {

class GameObject;

enum class LoadSceneMode { Single };

// The live objects of a scene in creation order. Removal leaves a hole in the
// list (so it costs O(1)); iterating skips holes.
class SceneObjects {
 public:
  using List = std::vector<std::unique_ptr<GameObject>>;
  class iterator {
   public:
    using value_type = std::unique_ptr<GameObject>;
    using reference = const std::unique_ptr<GameObject>&;
    using difference_type = std::ptrdiff_t;
    iterator(const List* list, size_t i) : list_(list), i_(i) { Skip(); }
    reference operator*() const { return (*list_)[i_]; }
    const std::unique_ptr<GameObject>* operator->() const { return &(*list_)[i_]; }
    iterator& operator++() {
      ++i_;
      Skip();
      return *this;
    }
    bool operator==(const iterator& o) const { return i_ == o.i_; }

   private:
    void Skip() {
      while (i_ < list_->size() && !(*list_)[i_]) ++i_;
    }
    const List* list_;
    size_t i_;
  };
  SceneObjects(const List& list, size_t live) : list_(&list), live_(live) {}
  iterator begin() const { return iterator(list_, 0); }
  iterator end() const { return iterator(list_, list_->size()); }
  size_t size() const { return live_; }
  bool empty() const { return live_ == 0; }

 private:
  const List* list_;
  size_t live_;
};

class Scene {
 public:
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
  // Every object of the scene, in creation order (objects moved in come last).
  SceneObjects AllObjects() const { return SceneObjects(objects_, objects_.size() - holes_); }

 private:
  friend class GameObject;
  friend class SceneManager;
  friend struct ObjectOps;
  void Adopt(std::unique_ptr<GameObject> object);
  std::unique_ptr<GameObject> Release(GameObject* object);
  void DestroyAll();
  void Compact();

  std::string name_;
  int buildIndex_;
  bool live_;
  bool loaded_ = false;
  // Creation order; a released object leaves a null slot until the next compaction.
  std::vector<std::unique_ptr<GameObject>> objects_;
  size_t holes_ = 0;
  bool destroyingAll_ = false;  // no compaction while DestroyAll walks the slots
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

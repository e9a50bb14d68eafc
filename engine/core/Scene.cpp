#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace Engine {

Scene::~Scene() { DestroyAll(); }

std::vector<GameObject*> Scene::RootObjects() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->GetTransform()->Parent()) out.push_back(o.get());
  return out;
}

size_t& Scene::ObjectSlot::Of(GameObject& go) { return go.sceneIndex_; }

void Scene::Adopt(std::unique_ptr<GameObject> object) {
  object->scene_ = this;
  objects_.PushBack(std::move(object));
}

std::unique_ptr<GameObject> Scene::Release(GameObject* object) { return objects_.Remove(object); }

void Scene::DestroyAll() {
  {
    // Every object is disabled before any is destroyed, as in a single destroy.
    ObjectOps::CallbackScope scope;
    std::vector<std::shared_ptr<ObjectHandle>> handles;
    for (auto& o : objects_)
      for (auto& c : o->Components()) handles.push_back(c->Handle());
    for (auto& h : handles)
      if (auto* c = static_cast<Component*>(h->object)) ObjectOps::ComponentDeactivated(c);
  }
  // Slots are neither moved nor reused meanwhile, so one walk reaches every
  // object, including those made by OnDestroy handlers (appended).
  objects_.PauseCompaction(true);
  for (size_t i = 0; i < objects_.SlotCount(); ++i) {
    GameObject* go = objects_.AtSlot(i).get();
    if (go) ObjectOps::DestroyObjectNow(go->GetTransform()->Root()->GetGameObject());
  }
  objects_.PauseCompaction(false);
  objects_.Clear();
  loaded_ = false;
}

SceneManager::SceneManager()
    : kept_(std::make_unique<Scene>("DontDestroyOnLoad", -1, true)),
      templates_(std::make_unique<Scene>("Templates", -1, false)) {
  kept_->loaded_ = true;
  templates_->loaded_ = true;
  // An unnamed scene is active until the first load, so objects can be made at once.
  active_ = std::make_unique<Scene>("Untitled", -1, true);
  active_->loaded_ = true;
}

SceneManager::~SceneManager() { Shutdown(); }

void SceneManager::Shutdown() {
  if (active_) active_->DestroyAll();
  if (kept_) kept_->DestroyAll();
  if (templates_) templates_->DestroyAll();
}

void SceneManager::Register(int buildIndex, std::string name, Builder builder) {
  builders_[buildIndex] = Entry{std::move(name), std::move(builder)};
}

std::vector<Scene*> SceneManager::LoadedScenes() const {
  // While a load replaces the active scene there is none for a moment: the
  // leaving scene's OnDestroy handlers may search and find only the kept scene.
  std::vector<Scene*> out;
  if (active_) out.push_back(active_.get());
  if (kept_) out.push_back(kept_.get());
  return out;
}

bool SceneManager::LoadScene(int buildIndex) {
  if (!HasScene(buildIndex)) {
    Log::Error("Scene with build index {} is not in the build", buildIndex);
    return false;
  }
  if (loading_ || (Runtime::Exists() && Runtime::Get().InFrame())) {
    pendingLoad_ = buildIndex;
    return true;
  }
  DoLoad(buildIndex);
  return true;
}

void SceneManager::ProcessPendingLoad() {
  while (pendingLoad_ >= 0) {
    const int index = pendingLoad_;
    pendingLoad_ = -1;
    DoLoad(index);
  }
}

void SceneManager::DoLoad(int buildIndex) {
  const Entry& entry = builders_.at(buildIndex);
  loading_ = true;
  std::unique_ptr<Scene> previous = std::move(active_);
  {
    ObjectOps::CallbackScope scope;
    previous->DestroyAll();
  }
  active_ = std::make_unique<Scene>(entry.name, buildIndex, true);
  {
    ObjectOps::CallbackScope scope;
    {
      ObjectOps::SuspendActivation suspend;
      entry.builder(*active_);
    }
    active_->loaded_ = true;
    // Creation and enabling of every object of the scene, in creation order.
    for (GameObject* root : active_->RootObjects())
      if (Alive(root)) ObjectOps::RefreshActive(root);
    loading_ = false;
    sceneLoaded.Invoke(*active_, LoadSceneMode::Single);
    activeSceneChanged.Invoke(*previous, *active_);
  }
  loading_ = false;
}

void SceneManager::MoveToKept(GameObject* root) { ObjectOps::MoveSubtreeToScene(root, kept_.get()); }

}  // namespace Engine

#pragma once
// Game objects: a name, a tag, a layer, an active flag, one Transform and an
// ordered list of components. Objects are owned by their scene.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace Engine {

class Scene;

class GameObject final : public Object {
 public:
  // A new object in the given scene (the active scene when null), at the origin.
  static GameObject* Create(std::string name = "GameObject", Scene* scene = nullptr);
  ~GameObject() override;

  Transform* GetTransform() const { return transform_; }
  Scene* GetScene() const { return scene_; }
  // Position in its scene's object list: objects made earlier come first (moved-in ones last).
  size_t SceneIndex() const { return sceneIndex_; }

  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // Adds a component; on an active object its Awake and OnEnable run at once.
  template <class T>
  T* AddComponent() {
    return static_cast<T*>(AddComponent(T::StaticType()));
  }
  Component* AddComponent(const TypeInfo& type);
  // Takes ownership of an already created component.
  Component* AddComponent(std::unique_ptr<Component> component);

  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // This object first, then its ancestors.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    for (const GameObject* o = this; o; o = o->ParentObject())
      if (includeInactive || o->ActiveInHierarchy())
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  // This object first, then its descendants depth first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* c : transform_->Children())
      if (T* t = c->GetGameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  template <class T>
  std::vector<T*> GetComponentsInParent(bool includeInactive = false) const {
    std::vector<T*> out;
    for (const GameObject* o = this; o; o = o->ParentObject())
      if (includeInactive || o->ActiveInHierarchy())
        for (auto& c : o->components_)
          if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }

  GameObject* ParentObject() const;

 private:
  friend class Scene;
  friend class Runtime;
  friend class Transform;
  friend struct ObjectOps;
  GameObject(std::string name, Scene* scene);

  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (Transform* c : transform_->Children()) c->GetGameObject()->CollectInChildren(out, includeInactive);
  }

  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  Scene* scene_ = nullptr;
  size_t sceneIndex_ = 0;  // position in the scene's object list
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return gameObject_->GetComponentInParent<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}

// Destroys an object or a component at the end of the frame (at once outside a frame).
void Destroy(Object* object);
// Destroys at once; for tools and tests.
void DestroyImmediate(Object* object);
// Keeps a root object (with its children) alive across scene loads.
void DontDestroyOnLoad(GameObject* object);

// Deep copy of an object tree: every serialised field is copied, references
// into the copied tree point at the copy, the root is named "<name>(Clone)".
GameObject* Instantiate(const GameObject* original, const Vec3& position, const Quat& rotation,
                        Transform* parent = nullptr);
// Keeps the original's local pose under the new parent (or its world pose without one).
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
template <class T>
T* Instantiate(const T* original, const Vec3& position, const Quat& rotation, Transform* parent = nullptr) {
  GameObject* copy = Instantiate(original->GetGameObject(), position, rotation, parent);
  const auto& src = original->GetGameObject()->Components();
  for (size_t i = 0; i < src.size(); ++i)
    if (src[i].get() == original) return static_cast<T*>(copy->Components()[i].get());
  return nullptr;
}

// Scene-wide lookups over the loaded scenes (the active one and the kept one).
struct FindOptions {
  bool includeInactive = false;
  bool sortByInstanceId = false;
};
std::vector<Component*> FindComponentsOfType(const std::type_info& type, bool (*match)(Component*),
                                             FindOptions options);
template <class T>
std::vector<T*> FindObjectsOfType(FindOptions options = {}) {
  auto raw = FindComponentsOfType(
      typeid(T), [](Component* c) { return dynamic_cast<T*>(c) != nullptr; }, options);
  std::vector<T*> out;
  out.reserve(raw.size());
  for (Component* c : raw) out.push_back(dynamic_cast<T*>(c));
  return out;
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  auto all = FindObjectsOfType<T>({includeInactive, false});
  return all.empty() ? nullptr : all.front();
}
// First loaded object with the name, active ones only.
GameObject* FindGameObject(std::string_view name);
std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

}  // namespace Engine

#pragma once
// Component bases that give each manager a static Instance, found lazily in the
// loaded scenes. Each concrete T has its own cache; a destroyed instance reads
// as empty, so a reloaded scene rebinds on the next access.

#include <string>

#include "engine/core/Engine.h"

namespace Rustwind {

namespace detail {
// Keeps the first candidate and reports duplicates with the one error line.
template <class T>
void CacheFirst(Engine::Ref<T>& cache, const std::vector<T*>& found) {
  if (found.empty()) return;
  cache = found.front();
  if (found.size() > 1) Engine::Log::Error("There is more than one " + T::StaticType().Name() + " in the scene.");
}
}  // namespace detail

// Finds the one T the scene content holds, on active or inactive objects.
template <class T>
class SceneSingleton : public Engine::Component {
 public:
  // The scene's T, or null when the loaded scenes hold none (each such access searches again).
  static T* Instance() {
    if (T* cached = _instance.Get()) return cached;
    detail::CacheFirst(_instance, Engine::FindObjectsOfType<T>({.includeInactive = true}));
    return _instance.Get();
  }

 private:
  static inline Engine::Ref<T> _instance;
};

// Like SceneSingleton, but searches active objects only and creates the
// component on a new "<Type>_Instance" object when none is found.
template <class T>
class SceneSingletonAuto : public Engine::Component {
 public:
  static T* Instance() {
    if (T* cached = _instance.Get()) return cached;
    detail::CacheFirst(_instance, Engine::FindObjectsOfType<T>({.includeInactive = false}));
    if (!_instance) {
      Engine::GameObject* go = Engine::GameObject::Create(T::StaticType().Name() + "_Instance");
      _instance = go->AddComponent<T>();
    }
    return _instance.Get();
  }

 private:
  static inline Engine::Ref<T> _instance;
};

}  // namespace Rustwind

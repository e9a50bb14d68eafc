#pragma once
// Places one fixed object: a copy of its template as its child, at its world
// position, put there once more 0.2 s later (after physics has settled the
// scene around it).

#include "engine/core/Engine.h"

namespace Rustwind {

class ObjectSpawner : public Engine::Component {
  RW_COMPONENT(ObjectSpawner)
 public:
  static constexpr float kFixDelay = 0.2f;  ///< game seconds before the one correction (s)

  Engine::Ref<Engine::GameObject> _object;  ///< the template to copy

  static void Reflect(Engine::FieldList<ObjectSpawner>& f) { f.Add("_object", &ObjectSpawner::_object); }

  Engine::GameObject* Instance() const { return _instance.Get(); }
  bool Fixed() const { return _fixed; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  Engine::Ref<Engine::GameObject> _instance;  ///< the copy
  float _saveTimer = 0;                       ///< game seconds since creation (s)
  bool _fixed = false;
};

}  // namespace Rustwind

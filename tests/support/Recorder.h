#pragma once
// Test helpers: a component that records its lifecycle calls into a shared log.

#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace TestSupport {

inline std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// Label given to the next Recorder created (its Awake may run inside AddComponent).
inline std::string& NextLabel() {
  static std::string label = "?";
  return label;
}

class Recorder : public Engine::Component {
  RW_COMPONENT(Recorder)
 public:
  std::string label = NextLabel();
  bool recordUpdates = true;
  Engine::Ref<Engine::GameObject> target;
  Engine::Ref<Recorder> peer;
  std::vector<Engine::Ref<Engine::Transform>> points;
  float speed = 1.0f;

  template <class S>
  static void Reflect(Engine::FieldList<S>& f) {
    f.Add("label", &Recorder::label);
    f.Add("target", &Recorder::target);
    f.Add("peer", &Recorder::peer);
    f.Add("points", &Recorder::points);
    f.Add("speed", &Recorder::speed);
  }

 protected:
  void Log(const char* what) { Calls().push_back(label + "." + what); }
  void Awake() override { Log("Awake"); }
  void OnEnable() override { Log("OnEnable"); }
  void Start() override { Log("Start"); }
  void Update() override {
    if (recordUpdates) Log("Update");
  }
  void LateUpdate() override {
    if (recordUpdates) Log("LateUpdate");
  }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override { Log("OnDestroy"); }
};

// A runtime for one test, with an object factory at hand.
struct World {
  Engine::Runtime runtime;
  World() { Calls().clear(); }
  void Frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) runtime.Tick(dt);
  }
  Engine::GameObject* Make(const std::string& name, Engine::GameObject* parent = nullptr) {
    auto* go = Engine::GameObject::Create(name);
    if (parent) go->GetTransform()->SetParent(parent->GetTransform(), false);
    return go;
  }
  Recorder* Record(Engine::GameObject* go, const std::string& label) {
    NextLabel() = label;
    return go->AddComponent<Recorder>();
  }
};

}  // namespace TestSupport

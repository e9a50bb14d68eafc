#pragma once
// Internal: the lifecycle rules shared by objects, components, scenes and the
// runtime. Game code never includes this.

#include <vector>

#include "engine/core/GameObject.h"

namespace Engine {

struct ObjectOps {
  // While held, new objects and components do not activate (scene building,
  // template copying); the caller activates the finished tree.
  struct SuspendActivation {
    SuspendActivation();
    ~SuspendActivation();
  };
  // While held, Destroy is deferred; leaving the outermost scope outside a
  // frame destroys what was queued.
  struct CallbackScope {
    CallbackScope();
    ~CallbackScope();
  };
  static bool ActivationSuspended();
  static bool DeferDestroy();

  // Recomputes active-in-hierarchy for the subtree and runs the lifecycle of
  // what changed: Awake/OnEnable for newly active objects, OnDisable and routine
  // stop for newly inactive ones.
  static void RefreshActive(GameObject* root);
  static void ComponentActivated(Component* c);
  static void ComponentDeactivated(Component* c);
  static void DestroyObjectNow(GameObject* go);
  static void DestroyComponentNow(Component* c);
  static void AttachComponent(GameObject* go, std::unique_ptr<Component> c);
  static void SetParentRaw(Transform* child, Transform* parent);
  static void MoveSubtreeToScene(GameObject* root, Scene* scene);
  static void Preorder(GameObject* root, std::vector<GameObject*>& out);
  static bool ShouldBeActive(const GameObject* go);
};

}  // namespace Engine

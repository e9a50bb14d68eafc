/*
 * Carries objects and components through creation, activation, reparenting, destruction, copying
 * and lookup. Scenes own the objects, and objects own their components. RefreshActive turns
 * changes of activity into lifecycle callbacks, and copying holds it back until a whole tree is
 * built. Two global depth counters steer this: one suspends activation, the other marks running
 * callbacks so that Destroy queues its object instead of deleting it under their feet.
 */
#include "engine/core/GameObject.h"

#include <algorithm>
#include <typeinfo>

#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Runtime.h"

namespace Engine {

namespace {
// Depths rather than flags, so scopes can nest and only the outermost one ends the state.
int g_suspendActivation = 0;
int g_callbackDepth = 0;

}  // namespace

// ---------------------------------------------------------------- scopes

ObjectOps::SuspendActivation::SuspendActivation() { ++g_suspendActivation; }
ObjectOps::SuspendActivation::~SuspendActivation() { --g_suspendActivation; }
ObjectOps::CallbackScope::CallbackScope() { ++g_callbackDepth; }
ObjectOps::CallbackScope::~CallbackScope() {
  // Outside a frame the outermost scope empties the queue itself; inside a frame the queue is left
  // for later.
  if (--g_callbackDepth == 0 && Runtime::Exists() && !Runtime::Get().InFrame()) Runtime::Get().FlushDestroyQueue();
}
bool ObjectOps::ActivationSuspended() { return g_suspendActivation > 0; }
bool ObjectOps::DeferDestroy() { return g_callbackDepth > 0 || (Runtime::Exists() && Runtime::Get().InFrame()); }

// ---------------------------------------------------------------- activation

bool ObjectOps::ShouldBeActive(const GameObject* go) {
  if (!go->activeSelf_ || !go->scene_ || !go->scene_->IsLive() || !go->scene_->IsLoaded()) return false;
  // Reads the parent's cached flag, so a parent must be brought up to date before its children.
  const GameObject* parent = go->ParentObject();
  return parent ? parent->activeInHierarchy_ : true;
}

// Parents come before their children: RefreshActive needs that order to settle flags, and
// destruction walks it backwards.
void ObjectOps::Preorder(GameObject* root, std::vector<GameObject*>& out) {
  out.push_back(root);
  for (Transform* c : root->transform_->Children()) Preorder(c->GetGameObject(), out);
}

void ObjectOps::ComponentActivated(Component* c) {
  if (c == c->gameObject_->transform_) {  // transforms have no lifecycle of their own
    c->awoken_ = true;
    return;
  }
  if (!c->awoken_) {
    // Set before the call, so an activation triggered from within Awake does not run Awake again.
    c->awoken_ = true;
    c->Awake();
    // Awake may have destroyed the component or deactivated its object; in the latter case
    // OnEnable waits for the next activation.
    if (!Alive(c) || !c->gameObject_->activeInHierarchy_) return;
  }
  if (c->enabled_ && !c->enableCalled_) {
    // Set before OnEnable, so a component that disables itself there still gets its OnDisable.
    c->enableCalled_ = true;
    Runtime::Get().RegisterEnabled(c);
    c->OnEnable();
  }
}

void ObjectOps::ComponentDeactivated(Component* c) {
  // Makes repeated calls harmless: OnDisable runs once for each OnEnable, and a component that was
  // never enabled gets none.
  if (c->enableCalled_) {
    c->enableCalled_ = false;
    Runtime::Get().UnregisterEnabled(c);
    c->OnDisable();
  }
}

void ObjectOps::RefreshActive(GameObject* root) {
  // Nothing is remembered here, so whoever suspends activation must refresh the root afterwards,
  // as InstantiateImpl does.
  if (g_suspendActivation > 0) return;
  CallbackScope scope;
  std::vector<GameObject*> tree;
  Preorder(root, tree);
  // All flags in the tree are settled before the first callback, so callbacks see the final state.
  // Handles are kept instead of pointers because a callback may destroy an object further down the
  // list.
  std::vector<std::shared_ptr<ObjectHandle>> activated, deactivated;
  for (GameObject* go : tree) {
    const bool now = ShouldBeActive(go);
    // Only real changes count: an object that is itself switched off stays as it was when its
    // parent is toggled, and gets no callbacks.
    if (now == go->activeInHierarchy_) continue;
    go->activeInHierarchy_ = now;
    (now ? activated : deactivated).push_back(go->Handle());
  }
  for (auto& h : deactivated) {
    auto* go = static_cast<GameObject*>(h->object);
    // Skips an object that an earlier callback destroyed or switched on again.
    if (!go || go->activeInHierarchy_) continue;
    // Indexed, with the size read afresh, because OnDisable may add components and so move the
    // vector's storage.
    for (size_t i = 0; i < go->components_.size(); ++i) ComponentDeactivated(go->components_[i].get());
    for (auto& c : go->components_)
      if (c->routineCount_ > 0) StopAllRoutines(c.get());
  }
  for (auto& h : activated) {
    auto* go = static_cast<GameObject*>(h->object);
    if (!go) continue;
    // Components added by callbacks are activated by AddComponent itself.
    std::vector<std::shared_ptr<ObjectHandle>> comps;
    for (auto& c : go->components_) comps.push_back(c->Handle());
    for (auto& ch : comps) {
      if (!go->activeInHierarchy_ || !h->object) break;
      if (auto* c = static_cast<Component*>(ch->object)) ComponentActivated(c);
    }
  }
}

// ---------------------------------------------------------------- objects

GameObject::GameObject(std::string name, Scene* scene) : scene_(scene) {
  SetName(std::move(name));
  auto t = std::make_unique<Transform>();
  // The Transform is the first component and owned by the list like the rest; transform_ is only a
  // shortcut to it.
  transform_ = t.get();
  t->gameObject_ = this;
  components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Scene* scene) {
  if (!scene) scene = Runtime::Get().Scenes().ActiveScene();
  auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name), scene));
  GameObject* go = owned.get();
  scene->Adopt(std::move(owned));
  // Comes after adoption, when the scene already owns the object. Under SuspendActivation this
  // does nothing and the object stays inactive for now.
  ObjectOps::RefreshActive(go);
  return go;
}

GameObject* GameObject::ParentObject() const {
  Transform* p = transform_->Parent();
  return p ? p->GetGameObject() : nullptr;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  ObjectOps::RefreshActive(this);
}

void ObjectOps::AttachComponent(GameObject* go, std::unique_ptr<Component> c) {
  // Attaches without any callback; activation is up to the caller, which lets CloneTree fill in
  // fields first.
  c->gameObject_ = go;
  go->components_.push_back(std::move(c));
}

Component* GameObject::AddComponent(const TypeInfo& type) {
  auto c = type.Create();
  if (!c) {
    Log::Error("Cannot add component {}: the type cannot be created", type.Name());
    return nullptr;
  }
  return AddComponent(std::move(c));
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
  Component* c = component.get();
  ObjectOps::AttachComponent(this, std::move(component));
  // Otherwise the component waits, and RefreshActive wakes it when the object becomes active.
  if (activeInHierarchy_ && g_suspendActivation == 0) {
    ObjectOps::CallbackScope scope;
    ObjectOps::ComponentActivated(c);
  }
  return c;
}

// ---------------------------------------------------------------- hierarchy

void ObjectOps::SetParentRaw(Transform* child, Transform* parent) {
  // Only relinks the two lists. Local position, rotation and scale are not adjusted to the new
  // parent, and activity is not refreshed here.
  if (Transform* old = child->parent_) {
    auto& v = old->children_;
    v.erase(std::remove(v.begin(), v.end(), child), v.end());
  }
  child->parent_ = parent;
  if (parent) parent->children_.push_back(child);
  child->MarkDirty();
}

void ObjectOps::MoveSubtreeToScene(GameObject* root, Scene* scene) {
  if (root->scene_ == scene) return;
  // The tree is listed before anything moves; each object then passes straight from its old
  // scene's ownership to the new one's.
  std::vector<GameObject*> tree;
  Preorder(root, tree);
  for (GameObject* go : tree) {
    Scene* from = go->scene_;
    scene->Adopt(from->Release(go));
    go->scene_ = scene;
  }
}

// ---------------------------------------------------------------- destruction

void ObjectOps::DestroyComponentNow(Component* c) {
  GameObject* go = c->gameObject_;
  if (dynamic_cast<Transform*>(c)) {
    Log::Error("Cannot destroy the Transform of {}; destroy the object instead", go->Name());
    return;
  }
  {
    CallbackScope scope;
    // OnDisable comes before OnDestroy, and OnDestroy runs only if Awake did. Routines are stopped
    // last, which also catches those the callbacks started.
    ComponentDeactivated(c);
    if (c->awoken_) c->OnDestroy();
    if (c->routineCount_ > 0) StopAllRoutines(c);
  }
  if (c->inDispatch_) Runtime::Get().UnregisterEnabled(c);
  c->ReleaseHandle();
  auto& v = go->components_;
  // Searched only now, since the callbacks may have changed the list; the erase deletes the
  // component.
  auto it = std::find_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; });
  if (it != v.end()) v.erase(it);
}

void ObjectOps::DestroyObjectNow(GameObject* go) {
  {
    CallbackScope scope;
    std::vector<GameObject*> tree;
    Preorder(go, tree);
    // Disable first (the whole tree), then destroy.
    for (GameObject* o : tree) {
      for (size_t i = 0; i < o->components_.size(); ++i) ComponentDeactivated(o->components_[i].get());
      // From here on AddComponent wakes nothing on this object, so a component added by an
      // OnDestroy stays asleep.
      o->activeInHierarchy_ = false;
    }
    for (GameObject* o : tree)
      for (size_t i = 0; i < o->components_.size(); ++i) {
        Component* c = o->components_[i].get();
        if (c->awoken_) {
          c->awoken_ = false;  // OnDestroy once
          c->OnDestroy();
        }
      }
  }
  // Callbacks above may have added children or components; collect again.
  std::vector<GameObject*> tree;
  Preorder(go, tree);
  for (GameObject* o : tree)
    for (auto& c : o->components_) {
      // Does nothing for components already disabled above; it matters for those that were enabled
      // in the meantime.
      ComponentDeactivated(c.get());
      if (c->routineCount_ > 0) StopAllRoutines(c.get());
      if (c->inDispatch_) Runtime::Get().UnregisterEnabled(c.get());
      c->ReleaseHandle();
    }
  for (GameObject* o : tree) o->ReleaseHandle();
  SetParentRaw(go->transform_, nullptr);
  // Children are deleted with their scene entries; detach them so no
  // destructor walks a dead parent.
  for (GameObject* o : tree) {
    o->transform_->children_.clear();
    o->transform_->parent_ = nullptr;
  }
  // Children go before their parents: a tree listed as A, B, C is deleted as C, B, A.
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    GameObject* o = *it;
    std::unique_ptr<GameObject> owned = o->scene_->Release(o);
    owned.reset();
  }
}

void Destroy(Object* object) {
  if (!Alive(object)) return;
  if (!ObjectOps::DeferDestroy()) {
    DestroyImmediate(object);
    return;
  }
  // A second request for an object already queued is dropped.
  if (object->IsDestroyRequested()) return;
  Runtime::Get().QueueDestroy(object);
}

void DestroyImmediate(Object* object) {
  if (!Alive(object)) return;
  if (auto* go = dynamic_cast<GameObject*>(object)) ObjectOps::DestroyObjectNow(go);
  else if (auto* c = dynamic_cast<Component*>(object)) {
    // An object cannot exist without its Transform, so destroying the Transform destroys the
    // object and its whole subtree.
    if (auto* t = dynamic_cast<Transform*>(c)) ObjectOps::DestroyObjectNow(t->GetGameObject());
    else ObjectOps::DestroyComponentNow(c);
  }
}

void DontDestroyOnLoad(GameObject* object) {
  if (!Alive(object)) return;
  // Keeping works on whole trees: asking for a child keeps its root and everything below it.
  GameObject* root = object->GetTransform()->Root()->GetGameObject();
  Runtime::Get().Scenes().MoveToKept(root);
}

// ---------------------------------------------------------------- copying

namespace {
// Links each original to its copy. The map lets references inside the tree be redirected to the
// copies, and the pairs list the components whose fields are still to be copied.
struct CloneContext {
  RefRemap map;
  std::vector<std::pair<const Component*, Component*>> components;
};

// Builds objects and empty components only, recursively. It expects activation to be suspended;
// otherwise Create would activate each copy before its fields are filled.
GameObject* CloneTree(const GameObject* src, Scene* scene, Transform* parent, CloneContext& ctx) {
  GameObject* copy = GameObject::Create(src->Name(), scene);
  copy->SetTag(src->Tag());
  copy->SetLayer(src->Layer());
  if (!src->ActiveSelf()) copy->SetActive(false);
  Transform* st = src->GetTransform();
  Transform* ct = copy->GetTransform();
  if (parent) ObjectOps::SetParentRaw(ct, parent);
  ct->SetLocalPosition(st->LocalPosition());
  ct->SetLocalRotation(st->LocalRotation());
  ct->SetLocalScale(st->LocalScale());
  ctx.map[src] = copy;
  ctx.map[st] = ct;
  for (auto& c : src->Components()) {
    // The copy got its own Transform on creation, and the values were set above.
    if (c.get() == st) continue;
    const TypeInfo& type = c->GetType();
    const Component& component = *c;  // typeid of a plain reference: no side effect to warn about
    // A mismatch means GetType answers for another class, usually a base, so the copy lacks
    // whatever the real class adds.
    if (type.CppType() != std::type_index(typeid(component))) {
      Log::Error("Component {} on {} lacks its own type declaration; copied as {}", typeid(component).name(),
                 src->Name(), type.Name());
    }
    auto nc = type.Create();
    if (!nc) continue;
    // Done before attaching: without an object SetEnabled only stores the flag and calls nothing.
    nc->SetEnabled(c->Enabled());
    Component* raw = nc.get();
    ObjectOps::AttachComponent(copy, std::move(nc));
    ctx.map[c.get()] = raw;
    ctx.components.emplace_back(c.get(), raw);
  }
  for (Transform* child : st->Children()) CloneTree(child->GetGameObject(), scene, ct, ctx);
  return copy;
}

GameObject* InstantiateImpl(const GameObject* original, Transform* parent, const Vec3* position, const Quat* rotation) {
  if (!Alive(original)) {
    Log::Error("Instantiate: the object to copy is missing");
    return nullptr;
  }
  Scene* scene = parent ? parent->GetGameObject()->GetScene() : Runtime::Get().Scenes().ActiveScene();
  CloneContext ctx;
  GameObject* root;
  {
    // Holds back Awake and OnEnable until every field is copied, so they never see a half-filled
    // copy.
    ObjectOps::SuspendActivation suspend;
    root = CloneTree(original, scene, nullptr, ctx);
    // A second pass, because a field may refer to a component or object that is cloned later than
    // its own; by now the map is complete.
    for (auto& [src, dst] : ctx.components) {
      const TypeInfo& type = dst->GetType();
      void* d = type.FieldOwner(dst);
      const void* s = type.FieldOwner(src);
      for (auto& f : type.Fields()) f->Copy(d, s, ctx.map);
    }
    root->SetName(original->Name() + "(Clone)");
    Transform* rt = root->GetTransform();
    if (parent) ObjectOps::SetParentRaw(rt, parent);
    // A given pose is applied after parenting. With only a parent given, the original's local
    // values stand, now relative to that parent. With neither, the copy takes over the original's
    // position: local x = 2 under a plain parent at x = 10 gives a root at x = 12.
    if (position) rt->SetPositionAndRotation(*position, *rotation);
    else if (!parent)
      rt->SetPositionAndRotation(original->GetTransform()->Position(), original->GetTransform()->Rotation());
  }
  // Must stay outside the block above: while activation is suspended the refresh would return at
  // once.
  ObjectOps::RefreshActive(root);
  return root;
}
}  // namespace

GameObject* Instantiate(const GameObject* original, const Vec3& position, const Quat& rotation, Transform* parent) {
  return InstantiateImpl(original, parent, &position, &rotation);
}

GameObject* Instantiate(const GameObject* original, Transform* parent) {
  return InstantiateImpl(original, parent, nullptr, nullptr);
}

// ---------------------------------------------------------------- finding

std::vector<Component*> FindComponentsOfType(const std::type_info&, bool (*match)(Component*), FindOptions options) {
  std::vector<Component*> out;
  if (!Runtime::Exists()) return out;
  for (Scene* scene : Runtime::Get().Scenes().LoadedScenes())
    for (auto& go : scene->AllObjects()) {
      // Tests the object only, so disabled components on active objects are included.
      if (!options.includeInactive && !go->ActiveInHierarchy()) continue;
      for (auto& c : go->Components())
        if (match(c.get())) out.push_back(c.get());
    }
  // Unsorted results follow scene order, then each scene's object order.
  if (options.sortByInstanceId)
    std::sort(out.begin(), out.end(),
              [](Component* a, Component* b) { return a->GetInstanceID() < b->GetInstanceID(); });
  return out;
}

// Returns the first match in scene order, or null; inactive objects are not found. Unlike
// FindComponentsOfType, it needs an existing Runtime.
GameObject* FindGameObject(std::string_view name) {
  for (Scene* scene : Runtime::Get().Scenes().LoadedScenes())
    for (auto& go : scene->AllObjects())
      if (go->ActiveInHierarchy() && go->Name() == name) return go.get();
  return nullptr;
}

std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  for (Scene* scene : Runtime::Get().Scenes().LoadedScenes())
    for (auto& go : scene->AllObjects())
      if (go->ActiveInHierarchy() && go->CompareTag(tag)) out.push_back(go.get());
  return out;
}

}  // namespace Engine

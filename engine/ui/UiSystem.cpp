/*
 * Turns the registered canvases into a back-to-front list of graphics, and that list into the
 * frame's triangles. BuildDrawList fixes the screen size, CollectGraphics walks the objects below
 * the sorted root canvases, and each visible graphic's Populate appends to list_. Walk hands
 * transform, alpha, raycast blocking and clip down from parent to child. Layout has its origin at
 * the bottom left, the draw list at the top left. Separately, PreUpdate feeds pointer samples to
 * the first registered event system.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask.h"

namespace Engine::UI {
namespace {

constexpr Vec2 kDefaultScreen{1920, 1080};

// Rectangles are x, y, width, height. Disjoint ones give a size of 0 instead of a negative one;
// (0, 0, 100, 100) with (50, 50, 100, 100) gives (50, 50, 50, 50).
Vec4 Intersect(const Vec4& a, const Vec4& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.z, b.x + b.z), y1 = std::min(a.y + a.w, b.y + b.w);
  return Vec4(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

}  // namespace

UiSystem::UiSystem() : pointerSource_(ReadEnginePointers) {}
UiSystem::~UiSystem() = default;

Vec2 UiSystem::ScreenSize() const {
  // Set only while BuildDrawList runs, so layout during a build uses the size being drawn, even
  // over an override.
  if (building_.x > 0 && building_.y > 0) return building_;
  if (screenOverride_.x > 0 && screenOverride_.y > 0) return screenOverride_;
  const Vec2 engine = EngineScreenSize();
  if (engine.x > 0 && engine.y > 0) return engine;
  if (lastDrawSize_.x > 0 && lastDrawSize_.y > 0) return lastDrawSize_;
  return kDefaultScreen;
}

Vec2 UiSystem::CurrentScreenSize() {
  if (Runtime::Exists())
    if (const UiSystem* ui = Runtime::Get().FindService<UiSystem>()) return ui->ScreenSize();
  const Vec2 engine = EngineScreenSize();
  return engine.x > 0 && engine.y > 0 ? engine : kDefaultScreen;
}

// Stores a bare pointer without owning it, so a canvas has to be removed before it is destroyed;
// adding it twice has no effect.
void UiSystem::AddCanvas(Canvas* canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) canvases_.push_back(canvas);
}
void UiSystem::RemoveCanvas(Canvas* canvas) { std::erase(canvases_, canvas); }
void UiSystem::AddEventSystem(EventSystem* es) {
  if (std::find(eventSystems_.begin(), eventSystems_.end(), es) == eventSystems_.end()) eventSystems_.push_back(es);
}
void UiSystem::RemoveEventSystem(EventSystem* es) { std::erase(eventSystems_, es); }

std::vector<Canvas*> UiSystem::Canvases() const {
  std::vector<Canvas*> roots;
  for (Canvas* c : canvases_)
    if (c->IsActiveAndEnabled() && c->IsRootCanvas()) roots.push_back(c);
  // World-space canvases sort first and so draw beneath the others; the instance id settles equal
  // sorting orders.
  std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
    const bool wa = a->renderMode == Canvas::RenderMode::WorldSpace,
               wb = b->renderMode == Canvas::RenderMode::WorldSpace;
    if (wa != wb) return wa;
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->GetInstanceID() < b->GetInstanceID();
  });
  return roots;
}

// The state is passed by value, so what one child changes does not reach its siblings. An object's
// own graphics are added before its children's, which puts them behind.
void UiSystem::Walk(GameObject* object, UiDrawItem state, const UiXform& parentXf, const UiRect& parentRect,
                    Vec2 screen, std::vector<UiDrawItem>& out) const {
  if (!object->ActiveInHierarchy()) return;
  // One pass over the components: exact type checks for the engine's own
  // kinds, a cast only for what may be a graphic.
  const RectTransform* rt = nullptr;
  bool hasCanvas = false, masks = false, ignoreParents = false;
  float groupAlpha = 1.0f;
  bool groupBlocks = true;
  bool mayHaveGraphics = false;
  for (const auto& c : object->Components()) {
    const TypeInfo* type = &c->GetType();
    if (type == &Transform::StaticType()) continue;
    if (type == &RectTransform::StaticType()) {
      rt = static_cast<const RectTransform*>(c.get());
    } else if (type == &CanvasGroup::StaticType()) {
      const auto* group = static_cast<const CanvasGroup*>(c.get());
      if (!group->Enabled()) continue;
      groupAlpha *= Math::Clamp01(group->alpha);
      groupBlocks = groupBlocks && group->blocksRaycasts;
      ignoreParents = ignoreParents || group->ignoreParentGroups;
    } else if (type == &RectMask::StaticType()) {
      masks = masks || c->Enabled();
    } else if (type == &Canvas::StaticType()) {
      hasCanvas = true;
    } else {
      mayHaveGraphics = true;
    }
  }
  // Drops the inherited alpha before this object's own is applied: under a parent at 0.5, a group
  // at 0.8 gives 0.8, not 0.4. The inherited clip stays.
  if (ignoreParents) {
    state.alpha = 1.0f;
    state.blocksRaycasts = true;
  }
  state.alpha *= groupAlpha;
  state.blocksRaycasts = state.blocksRaycasts && groupBlocks;

  // Layout resolved top-down, the same steps RectTransform takes bottom-up.
  UiXform xf;
  UiRect local{Vec2(0), screen};
  if (rt && !(hasCanvas && rt->ResolveAsRoot(screen, xf, local))) rt->ResolveInParent(parentXf, parentRect, xf, local);
  state.xf = xf;
  state.local = rt ? local : UiRect{};
  // Narrowed before the graphics are collected, so a mask clips graphics on its own object as well
  // as those below it.
  if (masks && rt) {
    const UiRect r = xf.ApplyRect(local);
    state.clip = Intersect(state.clip, Vec4(r.min, r.size));
  }
  // A second pass, because a group or mask may come after a graphic in the component list and must
  // still apply to it.
  if (mayHaveGraphics)
    for (const auto& c : object->Components()) {
      const TypeInfo* type = &c->GetType();
      if (type == &Transform::StaticType() || type == &RectTransform::StaticType() ||
          type == &CanvasGroup::StaticType() || type == &RectMask::StaticType() || type == &Canvas::StaticType())
        continue;
      if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->Enabled()) {
        UiDrawItem item = state;
        item.graphic = g;
        out.push_back(item);
      }
    }
  // Children of an object without a rectangle lay out in the screen, in pixels.
  const UiXform childXf = rt ? xf : UiXform{};
  const UiRect childRect = rt ? local : UiRect{Vec2(0), screen};
  for (Transform* child : object->GetTransform()->Children())
    Walk(child->GetGameObject(), state, childXf, childRect, screen, out);
}

std::vector<UiDrawItem> UiSystem::CollectGraphics() const {
  std::vector<UiDrawItem> out;
  const Vec2 screen = ScreenSize();
  for (Canvas* canvas : Canvases())
    Walk(canvas->GetGameObject(), UiDrawItem{}, UiXform{}, UiRect{Vec2(0), screen}, screen, out);
  return out;
}

const UiDrawList& UiSystem::BuildDrawList(int width, int height) {
  list_.Clear();
  if (width <= 0 || height <= 0) return list_;
  lastDrawSize_ = Vec2(static_cast<float>(width), static_cast<float>(height));
  building_ = lastDrawSize_;
  UiDrawContext ctx{list_, lastDrawSize_};
  for (const UiDrawItem& item : CollectGraphics()) {
    ctx.alpha = item.alpha;
    ctx.xf = item.xf;
    ctx.local = item.local;
    // Screen clip (bottom-left origin) to draw-list clip (top-left origin).
    const Vec4 screen = Intersect(item.clip, Vec4(0, 0, lastDrawSize_.x, lastDrawSize_.y));
    // With a height of 1080, a clip at y 100 that is 200 high reaches up to 300, so its top lies
    // at 1080 - 300 = 780.
    ctx.clip = Vec4(screen.x, lastDrawSize_.y - (screen.y + screen.w), screen.z, screen.w);
    if (ctx.clip.z <= 0 || ctx.clip.w <= 0) continue;
    item.graphic->Populate(ctx);
  }
  building_ = Vec2(0);
  return list_;
}

std::function<const UiDrawList*(int, int)> UiSystem::OverlayProvider() {
  // The runtime is looked up on each call instead of captured, so the provider can outlive it.
  return [](int width, int height) -> const UiDrawList* {
    if (!Runtime::Exists()) return nullptr;
    return &Runtime::Get().Service<UiSystem>().BuildDrawList(width, height);
  };
}

void UiSystem::PreUpdate() {
  EventSystem* es = CurrentEventSystem();
  // SetPointerSource can store an empty function, and calling one would throw.
  if (!es || !pointerSource_) return;
  es->Process(pointerSource_());
}

}  // namespace Engine::UI

/*
 * Turns each frame's pointer samples into enter, exit, down, drag, up and click calls on UI
 * components. Process first lets go of pointers missing from the samples, then takes each sample
 * through raycast, hover, press or drag, and release. The Pointer entries in pointers_ carry what
 * was hovered and pressed from one frame to the next. Any handler may destroy, disable or move UI,
 * this component included, so handlers are kept as Refs and go through Target right before each
 * call, which also marks the collected draw items stale.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"

namespace Engine::UI {
namespace {

// The nearest active and enabled component implementing I, from the object upwards.
template <class I>
Component* FindHandler(GameObject* from) {
  // Disabled components are passed over, so an object whose handler is off lets the event rise to
  // its ancestors. A null start gives null.
  for (GameObject* o = from; o; o = o->ParentObject())
    for (const auto& c : o->Components())
      if (dynamic_cast<I*>(c.get()) && c->IsActiveAndEnabled()) return c.get();
  return nullptr;
}

// The clip is x, y, width, height, with the far edges excluded: a clip from 0 with width 100 takes
// 99.9 but not 100, so touching clips do not both claim a point.
bool InClip(const Vec4& clip, Vec2 p) {
  return p.x >= clip.x && p.y >= clip.y && p.x < clip.x + clip.z && p.y < clip.y + clip.w;
}

}  // namespace

EventSystem* EventSystem::Current() {
  if (!Runtime::Exists()) return nullptr;
  UiSystem* ui = Runtime::Get().FindService<UiSystem>();
  return ui ? ui->CurrentEventSystem() : nullptr;
}

void EventSystem::OnEnable() { Runtime::Get().Service<UiSystem>().AddEventSystem(this); }

void EventSystem::OnDisable() {
  if (UiSystem* ui = Runtime::Get().FindService<UiSystem>()) ui->RemoveEventSystem(this);
  // ReleaseAll clears pointers_, which would leave Process with a dangling Pointer reference or
  // iterator, so during processing the work is put off to its end.
  if (processing_) releaseAfterProcessing_ = true;  // a handler disabled us mid-frame
  else ReleaseAll();
}

void EventSystem::ReleaseAll() {
  // Whatever was held is let go, without clicks.
  for (auto& [id, p] : pointers_)
    if (p.down) {
      PointerEventData e;
      e.pointerId = id;
      e.position = p.position;
      e.pressPosition = p.pressPosition;
      Release(id, p, e, true);
    }
  pointers_.clear();
}

namespace {
std::vector<GameObject*> Hits(const std::vector<UiDrawItem>& items, Vec2 screen, bool firstOnly) {
  std::vector<GameObject*> hits;
  // Items come in draw order, so walking backwards meets the topmost first.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    const Graphic* g = it->graphic;
    if (!g->raycastTarget || !it->blocksRaycasts || !InClip(it->clip, screen)) continue;
    if (!g->HitTest(screen, it->xf, it->local)) continue;
    hits.push_back(g->GetGameObject());
    if (firstOnly) break;
  }
  return hits;
}

std::vector<UiDrawItem> Collect() {
  if (!Runtime::Exists()) return {};
  const UiSystem* ui = Runtime::Get().FindService<UiSystem>();
  return ui ? ui->CollectGraphics() : std::vector<UiDrawItem>{};
}
}  // namespace

std::vector<GameObject*> EventSystem::RaycastAll(Vec2 screen) const { return Hits(Collect(), screen, false); }

GameObject* EventSystem::Raycast(Vec2 screen) const {
  const auto hits = Hits(Collect(), screen, true);
  return hits.empty() ? nullptr : hits.front();
}

GameObject* EventSystem::RaycastInFrame(Vec2 screen) {
  // The items are shared by all samples of the frame and collected again only after Target has
  // found a handler to run.
  if (!itemsValid_) {
    items_ = Collect();
    itemsValid_ = true;
  }
  const auto hits = Hits(items_, screen, true);
  return hits.empty() ? nullptr : hits.front();
}

template <class I>
I* EventSystem::Target(const Ref<Component>& r) {
  Component* c = r.Get();
  I* target = c && c->IsActiveAndEnabled() ? dynamic_cast<I*>(c) : nullptr;
  if (target) itemsValid_ = false;  // about to run a handler
  return target;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it != pointers_.end() && it->second.hitRef.Get() != nullptr;
}

// Calls up first, then looks for the click. The raycast comes after OnPointerUp because that
// handler may have changed what lies under the pointer. A canceled release sends up without a
// click.
void EventSystem::Release(int id, Pointer& p, const PointerEventData& eIn, bool canceled) {
  PointerEventData e = eIn;
  e.pointerId = id;
  Component* pressed = p.press.Get();
  e.pressTarget = pressed ? pressed->GetGameObject() : nullptr;
  if (auto* up = Target<IPointerUpHandler>(p.press)) up->OnPointerUp(e);
  if (!canceled) {
    // Handlers are compared, not the objects hit: pressing a button's label and letting go on its
    // background still clicks if both lead up to the same click handler.
    Component* clickNow = FindHandler<IPointerClickHandler>(RaycastInFrame(e.position));
    if (clickNow && clickNow == p.click.Get())
      if (auto* click = Target<IPointerClickHandler>(p.click)) click->OnPointerClick(e);
  }
  p.down = false;
  p.press.Reset();
  p.click.Reset();
  p.drag.Reset();
}

void EventSystem::Process(const std::vector<PointerSample>& samples) {
  processing_ = true;
  itemsValid_ = false;
  // Pointers that vanished while held were lost: let go without a click.
  for (auto it = pointers_.begin(); it != pointers_.end();) {
    bool seen = false;
    for (const PointerSample& s : samples) seen = seen || s.pointerId == it->first;
    if (!seen) {
      PointerEventData e;
      e.position = it->second.position;
      e.pressPosition = it->second.pressPosition;
      if (it->second.down) Release(it->first, it->second, e, true);
      if (auto* exit = Target<IPointerExitHandler>(it->second.hover)) exit->OnPointerExit(e);
      it = pointers_.erase(it);
    } else {
      ++it;
    }
  }

  for (const PointerSample& s : samples) {
    // Must be read before the next line, whose operator[] creates the entry. Without it a new
    // pointer's first delta would be measured from (0, 0).
    const bool isNew = pointers_.find(s.pointerId) == pointers_.end();
    Pointer& p = pointers_[s.pointerId];
    PointerEventData e;
    e.pointerId = s.pointerId;
    e.position = s.position;
    e.delta = isNew ? Vec2(0) : s.position - p.position;
    p.position = s.position;

    GameObject* hit = RaycastInFrame(s.position);
    p.hitRef = hit;

    // Hover: the mouse always, a finger while it touches.
    const bool hovering = s.pointerId == kMousePointerId || s.pressed || (p.down && !s.released);
    Component* enter = hovering ? FindHandler<IPointerEnterHandler>(hit) : nullptr;
    // Runs only when the hovered handler changes, so moving between children of one handler sends
    // nothing. The old one gets its exit before the new one gets its enter.
    if (enter != p.hover.Get()) {
      e.pressPosition = p.pressPosition;
      if (auto* exit = Target<IPointerExitHandler>(p.hover)) exit->OnPointerExit(e);
      p.hover = enter;
      if (auto* in = Target<IPointerEnterHandler>(p.hover)) in->OnPointerEnter(e);
    }

    if (s.pressed && !p.down) {
      hit = p.hitRef.Get();  // the hover handlers may have destroyed it
      p.down = true;
      p.pressPosition = s.position;
      e.pressPosition = s.position;
      e.delta = Vec2(0);
      // The three handlers are looked up separately and may sit on different objects: in a
      // draggable list, a button can take press and click while the list above it takes the drag.
      p.press = FindHandler<IPointerDownHandler>(hit);
      p.click = FindHandler<IPointerClickHandler>(hit);
      p.drag = FindHandler<IDragHandler>(hit);
      Component* pressed = p.press.Get();
      e.pressTarget = pressed ? pressed->GetGameObject() : nullptr;
      if (auto* down = Target<IPointerDownHandler>(p.press)) down->OnPointerDown(e);
    } else if (p.down && e.delta != Vec2(0)) {
      e.pressPosition = p.pressPosition;
      Component* pressed = p.press.Get();
      e.pressTarget = pressed ? pressed->GetGameObject() : nullptr;
      if (auto* drag = Target<IDragHandler>(p.drag)) drag->OnDrag(e);
    }

    // Not an else branch: a tap that begins and ends within one sample gets its down above and its
    // up and click here.
    if (s.released && p.down) {
      e.pressPosition = p.pressPosition;
      Release(s.pointerId, p, e, s.canceled);
      // A lifted finger hovers over nothing, while the mouse stays where it is and keeps its
      // hover.
      if (s.pointerId != kMousePointerId) {
        if (auto* exit = Target<IPointerExitHandler>(p.hover)) exit->OnPointerExit(e);
        p.hover.Reset();
      }
    }
    // A handler disabled this component, so the remaining samples are dropped and the held
    // pointers are let go below.
    if (releaseAfterProcessing_) break;
  }
  processing_ = false;
  itemsValid_ = false;
  // The items hold plain Graphic pointers, which must not outlive the frame.
  items_.clear();
  if (releaseAfterProcessing_) {
    releaseAfterProcessing_ = false;
    ReleaseAll();
  }
}

}  // namespace Engine::UI

/*
 * Drives the game one frame at a time: Tick advances the clock, runs the fixed steps that are due,
 * then Start, Update, routines, LateUpdate, rendering and destruction. Enabled components wait in
 * pending_ until the next Dispatch merges them into dispatch_, sorted by execution order and then
 * instance ID. Start and destruction have their own queues of handles, so an object that vanished
 * meanwhile is skipped. Leaving dispatch_ only blanks an entry, because a walk by index may be
 * under way. The Time functions read the TimeState that Tick writes and so rely on a live Runtime;
 * RealtimeSinceStartup can fall back to the raw clock.
 */
#include "engine/core/Runtime.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/Component.h"
#include "engine/core/FrameProfile.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"

namespace Engine {

namespace {
Runtime* g_runtime = nullptr;

// Monotonic, so adjusting the system clock cannot move it backwards; its epoch is arbitrary, so
// only differences carry meaning.
double WallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// IDs grow with creation, so equal orders run oldest first: (0, 7), (0, 9), (5, 3). Unique IDs
// leave no ties, which lets UnregisterEnabled find one exact entry by binary search.
bool EntryLess(int order, int32_t id, int otherOrder, int32_t otherId) {
  return order != otherOrder ? order < otherOrder : id < otherId;
}
}  // namespace

Runtime::Runtime() {
  if (g_runtime) Log::Error("A second Runtime was created; the newest one is used");
  // Set before the members below are built, so their constructors can already reach Get().
  g_runtime = this;
  startWall_ = WallSeconds();
  routines_ = std::make_unique<RoutineScheduler>();
  scenes_ = std::make_unique<SceneManager>();
}

Runtime::~Runtime() {
  routines_->Clear();
  scenes_->Shutdown();
  // Drops any routine started while the scenes shut down.
  routines_->Clear();
  destroyQueue_.clear();
  scenes_.reset();
  while (!services_.empty()) {  // newest first
    // systems_ holds raw pointers, so the entry must go before pop_back destroys the service.
    RemoveSystem(services_.back().second.get());
    services_.pop_back();
  }
  if (g_runtime == this) g_runtime = nullptr;
}

Runtime& Runtime::Get() { return *g_runtime; }
bool Runtime::Exists() { return g_runtime != nullptr; }

void Runtime::AddSystem(RuntimeSystem* system, int order) {
  systems_.emplace_back(order, system);
  // Stable, so systems of equal order keep the order in which they were added.
  std::stable_sort(systems_.begin(), systems_.end(), [](auto& a, auto& b) { return a.first < b.first; });
}

void Runtime::RemoveSystem(RuntimeSystem* system) {
  std::erase_if(systems_, [system](auto& p) { return p.second == system; });
}

// ---------------------------------------------------------------- update lists

void Runtime::RegisterEnabled(Component* c) {
  if (c->inDispatch_) return;
  c->inDispatch_ = true;
  // Known to override no phase: enabled, but the walks have nothing to call.
  if ((c->noPhase_ & Component::kAllPhases) != Component::kAllPhases) {
    // The remembered index lets a disable before the next merge blank this entry without a search.
    c->pendingSlot_ = static_cast<int32_t>(pending_.size());
    pending_.push_back({c->GetType().ExecutionOrder(), c->GetInstanceID(), c});
  }
  if (!c->started_ && !c->startQueued_) {
    c->startQueued_ = true;
    startQueue_.push_back(c->Handle());
  }
}

void Runtime::UnregisterEnabled(Component* c) {
  if (!c->inDispatch_) return;
  c->inDispatch_ = false;
  if (c->startQueued_) {
    c->startQueued_ = false;  // its start-queue entry is skipped
    // Compacts only when over half the queue is dead: 65 dead of 129 triggers it, 65 of 130 does
    // not.
    if (++deadStarts_ > 64 && deadStarts_ * 2 > startQueue_.size()) {
      // Many made and removed with no frame in between: keep the queue to what is still waiting.
      std::erase_if(startQueue_, [](const std::shared_ptr<ObjectHandle>& h) {
        auto* q = static_cast<Component*>(h->object);
        return !q || !q->startQueued_;
      });
      deadStarts_ = 0;
    }
  }
  if (c->pendingSlot_ >= 0) {
    pending_[static_cast<size_t>(c->pendingSlot_)].component = nullptr;
    c->pendingSlot_ = -1;
    if (++pendingHoles_ > 64 && pendingHoles_ * 2 > pending_.size()) {
      std::erase_if(pending_, [](const Entry& e) { return e.component == nullptr; });
      // Compaction moved the entries, so every remembered index is rewritten.
      for (size_t i = 0; i < pending_.size(); ++i) pending_[i].component->pendingSlot_ = static_cast<int32_t>(i);
      pendingHoles_ = 0;
    }
    return;
  }
  const int order = c->GetType().ExecutionOrder();
  const int32_t id = c->GetInstanceID();
  // Holes keep their order and ID, so the list stays sorted for this search. Finding nothing is
  // normal for a component that overrides no phase, as it has no entry here.
  auto it = std::lower_bound(dispatch_.begin(), dispatch_.end(), 0,
                             [&](const Entry& e, int) { return EntryLess(e.order, e.id, order, id); });
  if (it != dispatch_.end() && it->component == c) {
    it->component = nullptr;
    ++dispatchHoles_;
  }
}

// Merges two sorted lists instead of sorting everything again. With nothing live pending and 100
// dispatch entries, 25 holes are tolerated and the 26th causes a rebuild.
void Runtime::MergePending() {
  // Holes cost nothing but a skip: the list is rebuilt when something joins,
  // or when a quarter of it is holes.
  if (pending_.size() == pendingHoles_ && dispatchHoles_ * 4 <= dispatch_.size()) {
    if (!pending_.empty()) {
      pending_.clear();
      pendingHoles_ = 0;
    }
    return;
  }
  auto less = [](const Entry& a, const Entry& b) { return EntryLess(a.order, a.id, b.order, b.id); };
  std::erase_if(pending_, [](const Entry& e) { return e.component == nullptr; });
  // From here on the component is found through dispatch_, so UnregisterEnabled must not use the
  // old slot.
  for (Entry& e : pending_) e.component->pendingSlot_ = -1;
  std::sort(pending_.begin(), pending_.end(), less);
  mergeScratch_.clear();
  mergeScratch_.reserve(dispatch_.size() - dispatchHoles_ + pending_.size());
  auto d = dispatch_.begin();
  for (const Entry& p : pending_) {
    for (; d != dispatch_.end() && less(*d, p); ++d)
      if (d->component) mergeScratch_.push_back(*d);
    mergeScratch_.push_back(p);
  }
  for (; d != dispatch_.end(); ++d)
    if (d->component) mergeScratch_.push_back(*d);
  dispatch_.swap(mergeScratch_);
  mergeScratch_.clear();
  pending_.clear();
  pendingHoles_ = 0;
  dispatchHoles_ = 0;
}

void Runtime::RunStarts() {
  // Start of a component enabled by another's Start runs in the same pass.
  while (!startQueue_.empty()) {
    std::vector<std::shared_ptr<ObjectHandle>> batch;
    batch.swap(startBatch_);
    batch.clear();
    // Start calls can now queue more components without disturbing the batch being walked; the
    // outer loop picks those up.
    batch.swap(startQueue_);
    deadStarts_ = 0;
    // Dead handles must go before the sort, whose comparison dereferences both objects.
    std::erase_if(batch, [](const std::shared_ptr<ObjectHandle>& h) {
      auto* c = static_cast<Component*>(h->object);
      return !c || !c->startQueued_;
    });
    std::stable_sort(batch.begin(), batch.end(), [](const auto& ha, const auto& hb) {
      auto* a = static_cast<Component*>(ha->object);
      auto* b = static_cast<Component*>(hb->object);
      return EntryLess(a->GetType().ExecutionOrder(), a->GetInstanceID(), b->GetType().ExecutionOrder(),
                       b->GetInstanceID());
    });
    // Each entry is read through its handle when its turn comes, since a Start
    // may destroy or disable a component later in the batch.
    for (auto& h : batch) {
      auto* c = static_cast<Component*>(h->object);
      if (!c || !c->startQueued_) continue;  // gone, or disabled before its turn
      // A component disabled and enabled again before its Start has two entries; clearing the flag
      // makes the second one skip.
      c->startQueued_ = false;
      if (c->started_ || !c->inDispatch_) continue;
      // Set before the call, so a component that disables and enables itself inside Start is not
      // queued again.
      c->started_ = true;
      c->Start();
    }
    batch.clear();
    startBatch_.swap(batch);  // keep the capacity for the next frame
  }
}

template <class Fn>
void Runtime::Dispatch(uint8_t bit, Fn&& call) {
  MergePending();
  // The size stays fixed during the walk, since components enabled by a call go to pending_. One
  // first enabled in Update has not started, so its LateUpdate waits for the next frame.
  const size_t n = dispatch_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = dispatch_[i].component;
    if (!c || (c->noPhase_ & bit) || !c->started_) continue;
    call(c);
    // Once a component is known to override no phase it leaves the walk, so
    // the many that only hold data (meshes, colliders) cost nothing a frame.
    if ((c->noPhase_ & Component::kAllPhases) == Component::kAllPhases && dispatch_[i].component == c) {
      dispatch_[i].component = nullptr;
      ++dispatchHoles_;
    }
  }
}

// ---------------------------------------------------------------- destruction

void Runtime::QueueDestroy(Object* object) {
  object->MarkDestroyRequested();
  destroyQueue_.push_back(object->Handle());
}

void Runtime::FlushDestroyQueue() {
  while (!destroyQueue_.empty()) {
    // Destroys requested by callbacks land in the emptied member, not in the list being walked,
    // and the outer loop repeats until none are left.
    auto queue = std::move(destroyQueue_);
    destroyQueue_.clear();
    ObjectOps::CallbackScope scope;  // destruction callbacks queue further destroys
    for (auto& h : queue)
      if (h->object) DestroyImmediate(h->object);
  }
}

// ---------------------------------------------------------------- frame

template <class Fn>
void Runtime::ForEachSystem(Fn&& call) {
  // A system may create a service (and so add a system) while it runs: walk a copy.
  systemsScratch_ = systems_;
  // The copy may name a system that an earlier call removed, so each is looked up in the live list
  // first.
  for (auto& entry : systemsScratch_)
    if (std::any_of(systems_.begin(), systems_.end(), [&](auto& e) { return e.second == entry.second; }))
      call(entry.second);
}

void Runtime::Tick(float realDeltaTime) {
  namespace FP = FrameProfile;
  inFrame_ = true;
  TimeState& t = time_;
  const float dt = std::max(0.0f, realDeltaTime);
  t.unscaledDeltaTime = dt;
  // The cap applies before scaling, so a long hitch cannot demand a flood of fixed steps;
  // unscaledTime still takes the full delta.
  t.deltaTime = std::min(dt, Time::kMaximumDeltaTime) * t.timeScale;
  t.unscaledTime += dt;
  t.accumulator += t.deltaTime;

  // 1. fixed steps
  auto mark = FP::Clock::now();
  double startsMs = 0;
  // A step of zero or less would never end the loop. The 0.9999 forgives rounding that leaves the
  // sum just short. From an empty accumulator, a delta of 0.05 with steps of 0.02 runs two and
  // carries 0.01 over.
  while (t.fixedDeltaTime > 0 && t.accumulator >= t.fixedDeltaTime * 0.9999f) {
    t.accumulator -= t.fixedDeltaTime;
    // While set, DeltaTime and GameTime return the fixed-step values, also inside Start.
    t.inFixedStep = true;
    const auto starts = FP::Clock::now();
    RunStarts();
    startsMs += FP::Ms(starts);
    Dispatch(Component::kFixedUpdateBit, [](Component* c) { c->FixedUpdate(); });
    ForEachSystem([&](RuntimeSystem* s) { s->FixedStep(t.fixedDeltaTime); });
    t.fixedTime += t.fixedDeltaTime;
    // Cleared before routines resume, so they read frame time, which still holds the previous
    // frame's total until the loop ends.
    t.inFixedStep = false;
    routines_->ResumeFixedStep();
  }
  t.time += t.deltaTime;
  // Starts run inside the steps are reported separately, so they are taken out of the physics
  // share.
  FP::Add(FP::Part::Physics, FP::Ms(mark) - startsMs);
  FP::Add(FP::Part::Starts, startsMs);

  // 2. input, Start, Update, routines
  ForEachSystem([](RuntimeSystem* s) { s->PreUpdate(); });
  mark = FP::Clock::now();
  // Needed even after the loop above, since a frame may run no fixed step at all.
  RunStarts();
  FP::Add(FP::Part::Starts, FP::Ms(mark));
  mark = FP::Clock::now();
  Dispatch(Component::kUpdateBit, [](Component* c) { c->Update(); });
  routines_->ResumeFrame(t.time, Time::RealtimeSinceStartup());

  // 3. LateUpdate, render, destruction, scene load
  Dispatch(Component::kLateUpdateBit, [](Component* c) { c->LateUpdate(); });
  FP::Add(FP::Part::Update, FP::Ms(mark));
  mark = FP::Clock::now();
  ForEachSystem([](RuntimeSystem* s) { s->Render(); });
  FP::Add(FP::Part::Render, FP::Ms(mark));
  mark = FP::Clock::now();
  FlushDestroyQueue();
  inFrame_ = false;
  scenes_->ProcessPendingLoad();
  // Handles destroys queued during the scene load, so they do not linger into the next frame.
  FlushDestroyQueue();
  FP::Add(FP::Part::Destroy, FP::Ms(mark));
  ForEachSystem([](RuntimeSystem* s) { s->EndFrame(); });
  FP::EndFrame();
  ++t.frameCount;
}

// ---------------------------------------------------------------- time

float Time::DeltaTime() {
  const TimeState& t = Runtime::Get().TimeData();
  return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::UnscaledDeltaTime() { return Runtime::Get().TimeData().unscaledDeltaTime; }
float Time::FixedDeltaTime() { return Runtime::Get().TimeData().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float dt) { Runtime::Get().TimeData().fixedDeltaTime = dt; }
float Time::TimeScale() { return Runtime::Get().TimeData().timeScale; }
void Time::SetTimeScale(float scale) {
  // The negated comparison also rejects NaN, which fails every ordering test.
  if (!(scale >= 0) || !std::isfinite(scale)) {
    Log::Error("Time scale must be a finite value of zero or more; {} ignored", scale);
    return;
  }
  Runtime::Get().TimeData().timeScale = scale;
}
double Time::GameTime() {
  const TimeState& t = Runtime::Get().TimeData();
  return t.inFixedStep ? t.fixedTime : t.time;
}
double Time::UnscaledTime() { return Runtime::Get().TimeData().unscaledTime; }
double Time::RealtimeSinceStartup() {
  if (!Runtime::Exists()) return WallSeconds();
  const TimeState& t = Runtime::Get().TimeData();
  // An installed clock is returned as is, without subtracting startWall_.
  if (t.realClock) return t.realClock();
  return WallSeconds() - Runtime::Get().startWall_;
}
int64_t Time::FrameCount() { return Runtime::Get().TimeData().frameCount; }
bool Time::InFixedStep() { return Runtime::Get().TimeData().inFixedStep; }

}  // namespace Engine

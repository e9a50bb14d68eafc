#include "engine/core/Runtime.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"

namespace Engine {

namespace {
Runtime* g_runtime = nullptr;

double WallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool EntryLess(int order, int32_t id, int otherOrder, int32_t otherId) {
  return order != otherOrder ? order < otherOrder : id < otherId;
}
}  // namespace

Runtime::Runtime() {
  if (g_runtime) Log::Error("A second Runtime was created; the newest one is used");
  g_runtime = this;
  startWall_ = WallSeconds();
  routines_ = std::make_unique<RoutineScheduler>();
  scenes_ = std::make_unique<SceneManager>();
}

Runtime::~Runtime() {
  routines_->Clear();
  scenes_->Shutdown();
  routines_->Clear();
  destroyQueue_.clear();
  scenes_.reset();
  while (!services_.empty()) {  // newest first
    RemoveSystem(services_.back().second.get());
    services_.pop_back();
  }
  if (g_runtime == this) g_runtime = nullptr;
}

Runtime& Runtime::Get() { return *g_runtime; }
bool Runtime::Exists() { return g_runtime != nullptr; }

void Runtime::AddSystem(RuntimeSystem* system, int order) {
  systems_.emplace_back(order, system);
  std::stable_sort(systems_.begin(), systems_.end(), [](auto& a, auto& b) { return a.first < b.first; });
}

void Runtime::RemoveSystem(RuntimeSystem* system) {
  std::erase_if(systems_, [system](auto& p) { return p.second == system; });
}

// ---------------------------------------------------------------- update lists

void Runtime::RegisterEnabled(Component* c) {
  if (c->inDispatch_) return;
  c->inDispatch_ = true;
  pending_.push_back({c->GetType().ExecutionOrder(), c->GetInstanceID(), c});
  if (!c->started_ && !c->startQueued_) {
    c->startQueued_ = true;
    startQueue_.push_back(c);
  }
}

void Runtime::UnregisterEnabled(Component* c) {
  if (!c->inDispatch_) return;
  c->inDispatch_ = false;
  if (c->startQueued_) {
    c->startQueued_ = false;
    std::replace(startQueue_.begin(), startQueue_.end(), c, static_cast<Component*>(nullptr));
  }
  for (auto& e : pending_)
    if (e.component == c) {
      e.component = nullptr;
      return;
    }
  const int order = c->GetType().ExecutionOrder();
  const int32_t id = c->GetInstanceID();
  auto it = std::lower_bound(dispatch_.begin(), dispatch_.end(), 0, [&](const Entry& e, int) {
    return EntryLess(e.order, e.id, order, id);
  });
  if (it != dispatch_.end() && it->id == id) {
    it->component = nullptr;
    dispatchHasHoles_ = true;
  }
}

void Runtime::MergePending() {
  if (pending_.empty() && !dispatchHasHoles_) return;
  std::vector<Entry> merged;
  merged.reserve(dispatch_.size() + pending_.size());
  std::sort(pending_.begin(), pending_.end(),
            [](const Entry& a, const Entry& b) { return EntryLess(a.order, a.id, b.order, b.id); });
  auto less = [](const Entry& a, const Entry& b) { return EntryLess(a.order, a.id, b.order, b.id); };
  std::merge(dispatch_.begin(), dispatch_.end(), pending_.begin(), pending_.end(), std::back_inserter(merged), less);
  std::erase_if(merged, [](const Entry& e) { return e.component == nullptr; });
  dispatch_.swap(merged);
  pending_.clear();
  dispatchHasHoles_ = false;
}

void Runtime::RunStarts() {
  // Start of a component enabled by another's Start runs in the same pass.
  while (!startQueue_.empty()) {
    std::vector<Component*> queued;
    queued.swap(startQueue_);
    std::erase(queued, nullptr);
    std::stable_sort(queued.begin(), queued.end(), [](Component* a, Component* b) {
      return EntryLess(a->GetType().ExecutionOrder(), a->GetInstanceID(), b->GetType().ExecutionOrder(),
                       b->GetInstanceID());
    });
    // Handles, since a Start may destroy a component later in the batch.
    std::vector<std::shared_ptr<ObjectHandle>> batch;
    batch.reserve(queued.size());
    for (Component* c : queued) batch.push_back(c->Handle());
    for (auto& h : batch) {
      auto* c = static_cast<Component*>(h->object);
      if (!c || !c->startQueued_) continue;  // gone, or disabled before its turn
      c->startQueued_ = false;
      if (c->started_ || !c->inDispatch_) continue;
      c->started_ = true;
      c->Start();
    }
  }
}

template <class Fn>
void Runtime::Dispatch(uint8_t bit, Fn&& call) {
  MergePending();
  const size_t n = dispatch_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = dispatch_[i].component;
    if (!c || (c->noPhase_ & bit) || !c->started_) continue;
    call(c);
  }
}

// ---------------------------------------------------------------- destruction

void Runtime::QueueDestroy(Object* object) {
  object->MarkDestroyRequested();
  destroyQueue_.push_back(object->Handle());
}

void Runtime::FlushDestroyQueue() {
  while (!destroyQueue_.empty()) {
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
  for (auto& entry : systemsScratch_)
    if (std::any_of(systems_.begin(), systems_.end(), [&](auto& e) { return e.second == entry.second; }))
      call(entry.second);
}

void Runtime::Tick(float realDeltaTime) {
  inFrame_ = true;
  TimeState& t = time_;
  const float dt = std::max(0.0f, realDeltaTime);
  t.unscaledDeltaTime = dt;
  t.deltaTime = std::min(dt, Time::kMaximumDeltaTime) * t.timeScale;
  t.unscaledTime += dt;
  t.accumulator += t.deltaTime;

  // 1. fixed steps
  while (t.fixedDeltaTime > 0 && t.accumulator >= t.fixedDeltaTime * 0.9999f) {
    t.accumulator -= t.fixedDeltaTime;
    t.inFixedStep = true;
    RunStarts();
    Dispatch(Component::kFixedUpdateBit, [](Component* c) { c->FixedUpdate(); });
    ForEachSystem([&](RuntimeSystem* s) { s->FixedStep(t.fixedDeltaTime); });
    t.fixedTime += t.fixedDeltaTime;
    t.inFixedStep = false;
    routines_->ResumeFixedStep();
  }
  t.time += t.deltaTime;

  // 2. input, Start, Update, routines
  ForEachSystem([](RuntimeSystem* s) { s->PreUpdate(); });
  RunStarts();
  Dispatch(Component::kUpdateBit, [](Component* c) { c->Update(); });
  routines_->ResumeFrame(t.time, Time::RealtimeSinceStartup());

  // 3. LateUpdate, render, destruction, scene load
  Dispatch(Component::kLateUpdateBit, [](Component* c) { c->LateUpdate(); });
  ForEachSystem([](RuntimeSystem* s) { s->Render(); });
  FlushDestroyQueue();
  inFrame_ = false;
  scenes_->ProcessPendingLoad();
  FlushDestroyQueue();
  ForEachSystem([](RuntimeSystem* s) { s->EndFrame(); });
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
  if (t.realClock) return t.realClock();
  return WallSeconds() - Runtime::Get().startWall_;
}
int64_t Time::FrameCount() { return Runtime::Get().TimeData().frameCount; }
bool Time::InFixedStep() { return Runtime::Get().TimeData().inFixedStep; }

}  // namespace Engine

// Many objects coming and going: the update lists, the scene's object list and
// the routines keep their order and their guarantees through removals.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <tuple>

#include "engine/core/RoutineScheduler.h"
#include "engine/core/SlotList.h"
#include "tests/support/Recorder.h"

using namespace Engine;

namespace {

std::vector<int32_t>& Updates() {
  static std::vector<int32_t> log;
  return log;
}
std::vector<int32_t>& Starts() {
  static std::vector<int32_t> log;
  return log;
}

// Logs its own instance id in Start and Update; Update also checks that Start ran.
class Ticker : public Component {
  RW_COMPONENT(Ticker)
 public:
  bool started = false;
  bool updatedBeforeStart = false;

 protected:
  void Start() override {
    started = true;
    Starts().push_back(GetInstanceID());
  }
  void Update() override {
    if (!started) updatedBeforeStart = true;
    Updates().push_back(GetInstanceID());
  }
};

class EarlyTicker : public Component {
  RW_COMPONENT(EarlyTicker)
 public:
  static constexpr int kExecutionOrder = -50;

 protected:
  void Update() override { Updates().push_back(GetInstanceID()); }
};

class LateTicker : public Component {
  RW_COMPONENT(LateTicker)
 public:
  static constexpr int kExecutionOrder = 50;

 protected:
  void Update() override { Updates().push_back(GetInstanceID()); }
};

// Ids of the live, enabled components among `all`, in dispatch order.
std::vector<int32_t> ExpectedOrder(const std::vector<Ref<Component>>& all) {
  std::vector<std::tuple<int, int32_t>> keys;
  for (auto& r : all)
    if (r && r->IsActiveAndEnabled()) keys.emplace_back(r->GetType().ExecutionOrder(), r->GetInstanceID());
  std::sort(keys.begin(), keys.end());
  std::vector<int32_t> ids;
  for (auto& [order, id] : keys) ids.push_back(id);
  return ids;
}

// Runs the given action first in Update, so removals can happen inside a frame.
class Driver : public Component {
  RW_COMPONENT(Driver)
 public:
  static constexpr int kExecutionOrder = -1000;
  std::function<void()> action;

 protected:
  void Update() override {
    if (action) action();
    action = nullptr;
  }
};

struct ChurnWorld : TestSupport::World {
  std::vector<Ref<Component>> all;
  std::map<int32_t, int> orderOf;
  std::set<int32_t> destroyedNow, destroyedLater, toggled;
  uint32_t seed = 12345;
  uint32_t Next() {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  }
  void Add(int n) {
    for (int i = 0; i < n; ++i) {
      GameObject* go = Make("o");
      Component* c = nullptr;
      switch (Next() % 3) {
        case 0: c = go->AddComponent<Ticker>(); break;
        case 1: c = go->AddComponent<EarlyTicker>(); break;
        default: c = go->AddComponent<LateTicker>(); break;
      }
      all.emplace_back(c);
      orderOf[c->GetInstanceID()] = c->GetType().ExecutionOrder();
    }
  }
  // Destroys (whole objects or components, at once or deferred), disables, or
  // disables and re-enables about half of them.
  void Churn() {
    for (auto& r : all) {
      if (!r || r->IsDestroyRequested() || r->GetGameObject()->IsDestroyRequested()) continue;
      const int32_t id = r->GetInstanceID();
      switch (Next() % 12) {
        case 0:
          destroyedNow.insert(id);
          DestroyImmediate(r->GetGameObject());
          break;
        case 1:
          destroyedNow.insert(id);
          DestroyImmediate(r.Get());
          break;
        case 2:
          if (r->Enabled()) destroyedLater.insert(id);
          Destroy(r->GetGameObject());
          break;
        case 3:
          if (r->Enabled()) destroyedLater.insert(id);
          Destroy(r.Get());
          break;
        case 4: r->SetEnabled(false); break;
        case 5:
          toggled.insert(id);
          r->SetEnabled(false);
          r->SetEnabled(true);
          break;
        default: break;
      }
    }
  }
  bool InOrder(const std::vector<int32_t>& ids) const {
    for (size_t i = 1; i < ids.size(); ++i)
      if (std::pair(orderOf.at(ids[i - 1]), ids[i - 1]) >= std::pair(orderOf.at(ids[i]), ids[i])) return false;
    return true;
  }
};

}  // namespace

// Removals from the pending list, the merged list and the start queue, inside
// a frame and outside, never disturb the order or membership of what remains.
TEST(Churn, UpdateOrderHoldsThroughManyRemovals) {
  ChurnWorld w;
  Updates().clear();
  Starts().clear();
  auto* driver = w.Make("driver")->AddComponent<Driver>();
  w.Add(400);
  w.Churn();  // outside a frame, while still pending and before Start
  w.Add(200);
  w.Frames(1);
  EXPECT_EQ(Updates(), ExpectedOrder(w.all));

  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    w.destroyedNow.clear();
    w.destroyedLater.clear();
    w.toggled.clear();
    std::set<int32_t> fresh;
    driver->action = [&] {
      w.Churn();  // inside the frame: merged entries
      const size_t before = w.all.size();
      w.Add(150);
      for (size_t i = before; i < w.all.size(); ++i) fresh.insert(w.all[i]->GetInstanceID());
      w.Churn();  // and some of the newcomers, still pending
    };
    Updates().clear();
    w.Frames(1);
    EXPECT_TRUE(w.InOrder(Updates()));
    for (int32_t id : Updates()) EXPECT_EQ(w.destroyedNow.count(id), 0u) << "updated after its destruction";
    for (int32_t id : w.destroyedLater)
      if (!fresh.count(id) && !w.toggled.count(id)) {  // those wait in the pending list
        EXPECT_NE(std::find(Updates().begin(), Updates().end(), id), Updates().end())
            << "deferred destroy runs out the frame";
      }

    for (auto& r : w.all)
      if (r && !r->Enabled() && w.Next() % 2) r->SetEnabled(true);
    Updates().clear();
    w.Frames(1);
    EXPECT_EQ(Updates(), ExpectedOrder(w.all));
  }

  // Start ran once per Ticker, before its first Update.
  std::vector<int32_t> starts = Starts();
  std::sort(starts.begin(), starts.end());
  EXPECT_EQ(std::adjacent_find(starts.begin(), starts.end()), starts.end()) << "Start ran twice";
  for (auto& r : w.all)
    if (auto* t = dynamic_cast<Ticker*>(r.Get())) {
      EXPECT_FALSE(t->updatedBeforeStart);
    }
  EXPECT_EQ(w.runtime.LiveComponentCount(), ExpectedOrder(w.all).size() + 1);  // and the driver
}

// A component removing others while the update list is being walked: one
// destroyed at once is skipped, one destroyed deferred still runs this frame,
// one enabled during the walk waits for the next phase.
TEST(Churn, RemovalsDuringTheUpdateWalk) {
  TestSupport::World w;
  struct Remover : Component {
    RW_COMPONENT(Remover)
   public:
    std::vector<Ref<GameObject>> now, later;
    Ref<Component> enable;

   protected:
    void Update() override {
      Updates().push_back(-1);
      for (auto& g : now) DestroyImmediate(g.Get());
      for (auto& g : later) Destroy(g.Get());
      if (enable) enable->SetEnabled(true);
      now.clear();
      later.clear();
    }
  };
  std::vector<Ticker*> t;
  std::vector<GameObject*> objs;
  for (int i = 0; i < 6; ++i) {
    objs.push_back(w.Make("t"));
    t.push_back(objs.back()->AddComponent<Ticker>());
  }
  auto* remover = w.Make("remover")->AddComponent<Remover>();
  // Some tickers after the remover in the list, added once the list is merged.
  w.Frames(1);
  for (int i = 0; i < 4; ++i) {
    objs.push_back(w.Make("t"));
    t.push_back(objs.back()->AddComponent<Ticker>());
  }
  t[9]->SetEnabled(false);
  w.Frames(1);
  remover->now = {objs[1], objs[7]};    // one before the remover, one after
  remover->later = {objs[2], objs[8]};  // deferred: both still update
  remover->enable = t[9];
  Ref<GameObject> gone2(objs[2]), gone8(objs[8]);
  std::vector<int32_t> id;
  for (Ticker* x : t) id.push_back(x->GetInstanceID());
  Updates().clear();
  w.Frames(1);
  // 1 ran before the remover; 7 came after it and was gone by then.
  EXPECT_EQ(Updates(), (std::vector<int32_t>{id[0], id[1], id[2], id[3], id[4], id[5], -1, id[6], id[8]}));
  EXPECT_FALSE(gone2);
  EXPECT_FALSE(gone8);

  Updates().clear();
  w.Frames(1);
  EXPECT_EQ(Updates(), (std::vector<int32_t>{id[0], id[3], id[4], id[5], -1, id[6], id[9]}));
  EXPECT_TRUE(t[9]->started);
}

// The scene's list keeps creation order through removals (and the compaction
// they trigger), moves to the kept scene, and lookups skip what is gone.
TEST(Churn, SceneListKeepsCreationOrder) {
  TestSupport::World w;
  Scene* scene = w.runtime.Scenes().ActiveScene();
  std::vector<GameObject*> made;
  for (int i = 0; i < 300; ++i) made.push_back(w.Make(std::to_string(i).insert(0, 1, 'o')));
  for (int i = 0; i < 300; ++i) made[static_cast<size_t>(i)]->SetTag(i % 7 == 0 ? "Keep" : "Untagged");

  std::vector<GameObject*> expected;
  for (int i = 0; i < 300; ++i) {
    GameObject* go = made[static_cast<size_t>(i)];
    if (i % 3 == 0 || i > 280) DestroyImmediate(go);  // includes the newest, and enough to compact
    else if (i == 100) DontDestroyOnLoad(go);
    else expected.push_back(go);
  }
  expected.push_back(w.Make("late"));

  std::vector<GameObject*> listed;
  for (auto& go : scene->AllObjects()) listed.push_back(go.get());
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(scene->AllObjects().size(), expected.size());
  EXPECT_EQ(scene->RootObjects(), expected);
  EXPECT_EQ(FindGameObject("o2"), made[2]);
  EXPECT_EQ(FindGameObject("o3"), nullptr);
  EXPECT_EQ(FindGameObjectsWithTag("Keep").size(),
            static_cast<size_t>(std::count_if(expected.begin(), expected.end(),
                                              [](GameObject* go) { return go->CompareTag("Keep"); })));
  ASSERT_EQ(w.runtime.Scenes().KeptScene()->AllObjects().size(), 1u);
  EXPECT_EQ(w.runtime.Scenes().KeptScene()->AllObjects().begin()->get(), made[100]);

  // A parent destroyed after its children were moved under it takes them along.
  GameObject* parent = expected[5];
  for (size_t i = 6; i < 20; ++i) expected[i]->GetTransform()->SetParent(parent->GetTransform());
  DestroyImmediate(parent);
  EXPECT_EQ(scene->AllObjects().size(), expected.size() - 15);
}

// Unloading destroys every object once, even with holes in the list and
// objects made by OnDestroy handlers of the leaving objects.
TEST(Churn, UnloadAfterRemovalsDestroysEachObjectOnce) {
  TestSupport::World w;
  auto& scenes = w.runtime.Scenes();
  std::vector<Ref<GameObject>> refs;
  scenes.Register(1, "Game", [&](Scene&) {
    for (int i = 0; i < 100; ++i) {
      GameObject* go = w.Make("o");
      if (i % 10 == 9) go->GetTransform()->SetParent(refs.back()->GetTransform());
      w.Record(go, std::to_string(i));
      refs.emplace_back(go);
    }
  });
  scenes.LoadScene(1);
  w.Frames(1);
  for (int i = 0; i < 100; i += 4) DestroyImmediate(refs[static_cast<size_t>(i)].Get());
  TestSupport::Calls().clear();
  scenes.LoadScene(1);
  size_t destroys = 0;
  for (auto& c : TestSupport::Calls())
    if (c.ends_with(".OnDestroy")) ++destroys;
  // 100 less the 25 destroyed before, less the children of those (indices 9, 29, ... 89 are children of 8, 28, ...)
  EXPECT_EQ(destroys, 100u - 25u - 5u);
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(refs[static_cast<size_t>(i)]) << i;
  EXPECT_EQ(scenes.ActiveScene()->AllObjects().size(), 100u);
}

// Stopping the routines of one host (by destroying, deactivating or stopping
// one routine) leaves every other host's routines running.
TEST(Churn, RoutinesOfOtherHostsSurviveRemovals) {
  TestSupport::World w;
  struct Counter : Component {
    RW_COMPONENT(Counter)
   public:
    int ticks = 0;
    Routine Loop() {
      for (;;) {
        co_await NextFrame{};
        ++ticks;
      }
    }
  };
  std::vector<Ref<Counter>> hosts;
  std::vector<std::vector<RoutineHandle>> handles;
  for (int i = 0; i < 50; ++i) {
    hosts.emplace_back(w.Make("h")->AddComponent<Counter>());
    handles.emplace_back();
    for (int k = 0; k < 3; ++k) handles.back().push_back(hosts.back()->StartRoutine(hosts.back()->Loop()));
  }
  w.Frames(1);
  for (int i = 0; i < 50; i += 5) {
    switch ((i / 5) % 4) {
      case 0: DestroyImmediate(hosts[static_cast<size_t>(i)]->GetGameObject()); break;
      case 1: hosts[static_cast<size_t>(i)]->GetGameObject()->SetActive(false); break;
      case 2: hosts[static_cast<size_t>(i)]->StopAllRoutines(); break;
      default: break;
    }
  }
  // Stopping one routine in the middle of a host's list keeps the other two.
  StopRoutine(handles[1][1]);
  for (auto& h : hosts)
    if (h) h->ticks = 0;
  w.Frames(2);
  for (int i = 0; i < 50; ++i) {
    SCOPED_TRACE(i);
    const bool stopped = i % 5 == 0 && (i / 5) % 4 != 3;
    if (stopped) {
      for (auto& h : handles[static_cast<size_t>(i)]) EXPECT_FALSE(h.IsRunning());
      if (hosts[static_cast<size_t>(i)]) {
        EXPECT_EQ(hosts[static_cast<size_t>(i)]->ticks, 0);
      }
    } else {
      EXPECT_EQ(hosts[static_cast<size_t>(i)]->ticks, i == 1 ? 4 : 6);
    }
  }
  EXPECT_FALSE(handles[1][1].IsRunning());
  EXPECT_TRUE(handles[1][0].IsRunning());
  EXPECT_TRUE(handles[1][2].IsRunning());

  // A reactivated host starts afresh; its old routines stay dead.
  hosts[5]->GetGameObject()->SetActive(true);
  hosts[5]->StartRoutine(hosts[5]->Loop());
  w.Frames(1);
  EXPECT_EQ(hosts[5]->ticks, 1);
  EXPECT_EQ(w.runtime.Routines().Count(), 3u * 50u - 3u * 8u - 1u + 1u);
}

// The list other registries can use, over raw pointers: removal in any
// pattern keeps the order of the rest, and compaction keeps the slots right.
TEST(SlotList, RemovalKeepsOrderOverRawPointers) {
  struct Item {
    int value;
    size_t slot = 0;
  };
  struct ItemSlot {
    static size_t& Of(Item& i) { return i.slot; }
  };
  const std::vector<std::pair<const char*, bool (*)(int)>> patterns{
      {"every other", [](int v) { return v % 2 == 0; }},    {"front half", [](int v) { return v < 50; }},
      {"back half", [](int v) { return v >= 50; }},         {"all", [](int) { return true; }},
      {"one in the middle", [](int v) { return v == 37; }},
  };
  for (auto& [name, removed] : patterns) {
    SCOPED_TRACE(name);
    std::vector<Item> items(100);
    SlotList<Item*, ItemSlot> list;
    for (int i = 0; i < 100; ++i) {
      items[static_cast<size_t>(i)].value = i;
      list.PushBack(&items[static_cast<size_t>(i)]);
    }
    std::vector<int> expected;
    for (int i = 0; i < 100; ++i) {
      if (removed(i)) {
        EXPECT_EQ(list.Remove(&items[static_cast<size_t>(i)]), &items[static_cast<size_t>(i)]);
      } else {
        expected.push_back(i);
      }
    }
    if (removed(37)) {
      EXPECT_EQ(list.Remove(&items[37]), nullptr) << "removing twice finds nothing";
    }
    std::vector<int> listed;
    for (Item* it : list) listed.push_back(it->value);
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(list.size(), expected.size());
    for (int v : expected) EXPECT_TRUE(list.Contains(&items[static_cast<size_t>(v)]));
  }
}

// Hosts made and destroyed with no frame in between (a restore) let their
// routines go at once, and what lives on still starts, updates and resumes.
TEST(Churn, RoutinesOfDestroyedHostsAreReleasedWithoutAFrame) {
  TestSupport::World w;
  int resumed = 0;
  auto wait = [&]() -> Routine {
    co_await NextFrame{};
    ++resumed;
  };
  auto* keeper = w.Record(w.Make("keeper"), "keeper");
  RoutineHandle kept = keeper->StartRoutine(wait());
  for (int i = 0; i < 5000; ++i) {
    auto* host = w.Record(w.Make("h"), "h");
    host->StartRoutine(wait());
    if (i % 2) host->SetEnabled(false);
    DestroyImmediate(host->GetGameObject());
  }
  EXPECT_LT(w.runtime.Routines().Count(), 200u);
  EXPECT_TRUE(kept.IsRunning());
  TestSupport::Calls().clear();
  w.Frames(1);
  EXPECT_EQ(resumed, 1);
  EXPECT_EQ(TestSupport::Calls(), (std::vector<std::string>{"keeper.Start", "keeper.Update", "keeper.LateUpdate"}));
  EXPECT_EQ(w.runtime.LiveComponentCount(), 1u);
}

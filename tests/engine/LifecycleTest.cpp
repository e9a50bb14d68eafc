// The object model's contract: lifecycle order, activation, destruction,
// weak references, execution order and scene loading.
#include <gtest/gtest.h>

#include "tests/support/Recorder.h"

using namespace Engine;
using TestSupport::Calls;
using TestSupport::Recorder;
using Strings = std::vector<std::string>;

namespace {

// Declares an execution order of -100 and logs into the same list as the Recorders, so its place
// among their Update calls can be read from one sequence.
class Early : public Component {
  RW_COMPONENT(Early)
 public:
  static constexpr int kExecutionOrder = -100;

 protected:
  void Update() override { Calls().push_back("Early.Update"); }
};

}  // namespace

// The registered builder runs inside LoadScene, so every object exists before sceneLoaded fires,
// and activeSceneChanged follows that. Start belongs to the first frame, not to the load.
TEST(Lifecycle, SceneLoadCreatesEverythingBeforeNotificationsAndStartsOnFirstFrame) {
  TestSupport::World w;
  auto& scenes = w.runtime.Scenes();
  scenes.Register(1, "Game", [&](Scene&) {
    w.Record(w.Make("A"), "A");
    auto* b = w.Make("B");
    w.Record(b, "B");
    w.Record(w.Make("C", b), "C");
  });
  scenes.sceneLoaded.Add([](Scene& s, LoadSceneMode) { Calls().push_back("loaded:" + s.Name()); });
  scenes.activeSceneChanged.Add([](Scene&, Scene& s) { Calls().push_back("active:" + s.Name()); });
  ASSERT_TRUE(scenes.LoadScene(1));
  // Awake and OnEnable come as a pair per component, A's pair before B's, rather than all Awakes
  // followed by all OnEnables.
  EXPECT_EQ(Calls(), (Strings{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "C.Awake", "C.OnEnable", "loaded:Game",
                              "active:Game"}));
  Calls().clear();
  w.Frames(1);
  // Within a frame the phases do not interleave: all three Starts finish before the first Update,
  // and all Updates before the first LateUpdate.
  EXPECT_EQ(Calls(), (Strings{"A.Start", "B.Start", "C.Start", "A.Update", "B.Update", "C.Update", "A.LateUpdate",
                              "B.LateUpdate", "C.LateUpdate"}));

  // Loading again tears the old scene down before the new one is created.
  Calls().clear();
  // Frame calls are muted so that the Tick below adds nothing to the log and the teardown calls
  // are its first entries.
  for (auto* r : FindObjectsOfType<Recorder>()) r->recordUpdates = false;
  w.runtime.Tick(0.02f);
  ASSERT_TRUE(scenes.LoadScene(1));
  // Three components give two teardown calls each, hence six entries. The copy needs at least that
  // many in the log, or it would read past the end.
  const Strings head(Calls().begin(), Calls().begin() + 6);
  // Teardown goes in two passes, OnDisable for the whole scene and then OnDestroy, so a
  // component's OnDestroy runs when its neighbours are already disabled.
  EXPECT_EQ(head, (Strings{"A.OnDisable", "B.OnDisable", "C.OnDisable", "A.OnDestroy", "B.OnDestroy", "C.OnDestroy"}));
  EXPECT_EQ(Calls().back(), "active:Game");
  // No builder is registered under index 7, so the request is refused with a false result.
  EXPECT_FALSE(scenes.LoadScene(7));
}

// A load asked for from inside Update is carried out before Tick returns, so the caller outside
// the frame already sees the new active scene.
TEST(Lifecycle, LoadRequestedDuringFrameHappensAtItsEnd) {
  TestSupport::World w;
  int built = 0;
  w.runtime.Scenes().Register(0, "Menu", [&](Scene&) { ++built; });
  // Asks for the load on every Update. Only one Tick is run, so there is one request and the build
  // count must be exactly 1.
  class Loader : public Component {
    RW_COMPONENT(Loader)
   protected:
    void Update() override { Runtime::Get().Scenes().LoadScene(0); }
  };
  w.Make("loader")->AddComponent<Loader>();
  w.runtime.Tick(0.02f);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(w.runtime.Scenes().ActiveScene()->BuildIndex(), 0);
}

// Separates the two gates. An inactive parent holds back even Awake, while a disabled component on
// an active object has had Awake and OnEnable but still waits for Start.
TEST(Lifecycle, InactiveAndDisabledComponentsWaitForActivation) {
  TestSupport::World w;
  auto* parent = w.Make("P");
  parent->SetActive(false);
  auto* child = w.Make("C", parent);
  w.Record(child, "C");
  EXPECT_TRUE(Calls().empty()) << "no Awake under an inactive parent";

  parent->SetActive(true);
  EXPECT_EQ(Calls(), (Strings{"C.Awake", "C.OnEnable"}));

  Calls().clear();
  auto* r = w.Record(w.Make("D"), "D");
  r->SetEnabled(false);
  w.Frames(1);
  // D was enabled when it was added, so it got its first two calls before SetEnabled(false) added
  // OnDisable. Being disabled when the frame runs, it misses Start, Update and LateUpdate.
  EXPECT_EQ(Calls(), (Strings{"D.Awake", "D.OnEnable", "D.OnDisable", "C.Start", "C.Update", "C.LateUpdate"}));

  Calls().clear();
  r->SetEnabled(true);
  parent->SetActive(false);
  w.Frames(1);
  // D gets the Start it was owed on its first enabled frame. C has left the frame loop with its
  // parent, so OnDisable is its only entry.
  EXPECT_EQ(Calls(), (Strings{"D.OnEnable", "C.OnDisable", "D.Start", "D.Update", "D.LateUpdate"}));
}

// Early is created between A and B yet updates before both. A and B, which share the Recorder's
// order value, keep their creation order.
TEST(Lifecycle, ExecutionOrderValueRunsFirstThenCreationOrder) {
  TestSupport::World w;
  w.Record(w.Make("A"), "A");
  w.Make("E")->AddComponent<Early>();
  w.Record(w.Make("B"), "B");
  Calls().clear();
  for (auto* r : FindObjectsOfType<Recorder>()) r->recordUpdates = true;
  w.Frames(1);
  // Keeps the Update entries only. The dot in the suffix matters: "A.LateUpdate" also ends in
  // "Update" but not in ".Update", so it is left out.
  const Strings updates = [] {
    Strings u;
    for (auto& c : Calls())
      if (c.ends_with(".Update")) u.push_back(c);
    return u;
  }();
  EXPECT_EQ(updates, (Strings{"Early.Update", "A.Update", "B.Update"}));
}

// The reference to the object and the one to a component on its child both empty themselves,
// although only the parent was passed to Destroy.
TEST(Lifecycle, DestroyIsDeferredToTheEndOfTheFrameAndEmptiesReferences) {
  TestSupport::World w;
  auto* victim = w.Make("victim");
  auto* child = w.Make("child", victim);
  w.Record(child, "child");
  Ref<GameObject> ref(victim);
  Ref<Recorder> childRef(child->GetComponent<Recorder>());

  // Destroys its target and looks at it again within the same Update. The flag is rewritten on
  // every Update, so the test runs one frame only: on a second one the target would be gone and
  // the flag false.
  struct Killer : Component {
    RW_COMPONENT(Killer)
   public:
    Ref<GameObject> target;
    bool seenAfterDestroy = false;

   protected:
    void Update() override {
      Destroy(target.Get());
      seenAfterDestroy = static_cast<bool>(target) && FindGameObject("victim") != nullptr;
    }
  };
  auto* killer = w.Make("killer")->AddComponent<Killer>();
  killer->target = victim;
  w.Frames(1);
  EXPECT_TRUE(killer->seenAfterDestroy) << "still there until the end of the frame";
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRef) << "children go with their parent";
  // The reference tests false now, yet still reports that it was once assigned.
  EXPECT_TRUE(ref.WasSet());
  EXPECT_EQ(FindGameObject("victim"), nullptr);
  // The child's ordinary frame calls come earlier in the log, so only the last two entries are
  // compared.
  const Strings tail(Calls().end() - 2, Calls().end());
  EXPECT_EQ(tail, (Strings{"child.OnDisable", "child.OnDestroy"}));
}

// Destroying a component takes it off its object and leaves the object alive. No frame is run, so
// no Start appears between OnEnable and OnDisable.
TEST(Lifecycle, DestroyingAComponentLeavesItsObject) {
  TestSupport::World w;
  auto* go = w.Make("go");
  auto* r = w.Record(go, "R");
  Ref<Recorder> ref(r);
  Destroy(r);  // outside a frame: at once
  EXPECT_FALSE(ref);
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
  EXPECT_TRUE(Alive(go));
  EXPECT_EQ(Calls(), (Strings{"R.Awake", "R.OnEnable", "R.OnDisable", "R.OnDestroy"}));
}

// The second load tears down the old scenery and builds it again, while the keeper and its child
// live on in the kept scene. Only the root is passed to DontDestroyOnLoad; the child follows it.
TEST(Lifecycle, KeptObjectsSurviveSceneLoads) {
  TestSupport::World w;
  auto& scenes = w.runtime.Scenes();
  scenes.Register(1, "Game", [&](Scene&) { w.Make("scenery"); });
  scenes.LoadScene(1);
  auto* keeper = w.Make("keeper");
  w.Make("keeperChild", keeper);
  DontDestroyOnLoad(keeper);
  scenes.LoadScene(1);
  EXPECT_TRUE(Alive(keeper));
  EXPECT_NE(FindGameObject("keeperChild"), nullptr);
  EXPECT_EQ(keeper->GetScene(), scenes.KeptScene());
  EXPECT_NE(FindGameObject("scenery"), nullptr);
}

TEST(Lifecycle, FindObjectsOfTypeHonoursInactiveAndOrdering) {
  TestSupport::World w;
  auto* a = w.Record(w.Make("a"), "a");
  auto* hidden = w.Make("hidden");
  auto* b = w.Record(hidden, "b");
  hidden->SetActive(false);
  // The default search passes over components on inactive objects, so only a is counted.
  EXPECT_EQ(FindObjectsOfType<Recorder>().size(), 1u);
  // Both options are needed here: one admits b, the other fixes the order, with a first because it
  // was created first.
  auto all = FindObjectsOfType<Recorder>({.includeInactive = true, .sortByInstanceId = true});
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], a);
  EXPECT_EQ(all[1], b);
  // The search covers the object itself as well as its children: b sits on hidden directly. It is
  // still skipped for being inactive unless the argument is true.
  EXPECT_EQ(hidden->GetComponentInChildren<Recorder>(), nullptr);
  EXPECT_EQ(hidden->GetComponentInChildren<Recorder>(true), b);
}

// The object is deactivated through its new parent, without a SetActive call of its own. OnDisable
// fires during SetParent, and nothing else does.
TEST(Lifecycle, ReparentingUnderAnInactiveParentDeactivates) {
  TestSupport::World w;
  auto* off = w.Make("off");
  off->SetActive(false);
  auto* go = w.Make("go");
  w.Record(go, "go");
  Calls().clear();
  go->GetTransform()->SetParent(off->GetTransform());
  EXPECT_FALSE(go->ActiveInHierarchy());
  EXPECT_EQ(Calls(), (Strings{"go.OnDisable"}));
}

// Both components wait for Start in the same frame, and the remover was created first. Its Start
// deletes the victim while that pass is under way, so the pass must notice the loss instead of
// calling into a destroyed component.
TEST(Lifecycle, AStartThatDestroysALaterComponentAtOnceSkipsIt) {
  TestSupport::World w;
  // Uses DestroyImmediate because Destroy, inside a frame, would leave the victim in place until
  // the frame ends and its Start could still run.
  struct Remover : Component {
    RW_COMPONENT(Remover)
   public:
    Ref<GameObject> victim;

   protected:
    void Start() override { DestroyImmediate(victim.Get()); }
  };
  auto* remover = w.Make("remover")->AddComponent<Remover>();
  remover->victim = w.Make("victim");
  w.Record(remover->victim.Get(), "victim");
  // Drops the victim's Awake and OnEnable, which were logged when it was added.
  TestSupport::Calls().clear();
  // The second frame shows that the victim's Start is dropped for good and not merely put off.
  w.Frames(2);
  EXPECT_EQ(TestSupport::Calls(), (Strings{"victim.OnDisable", "victim.OnDestroy"})) << "its Start never runs";
}

// Components that override no per-frame phase leave the frame's walks once
// that is known, and still get their Start and come back when they are needed.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "tests/support/Recorder.h"

namespace {

using namespace Engine;

// Data only: no Update, LateUpdate or FixedUpdate of its own.
class Holder : public Component {
  RW_COMPONENT(Holder)
 public:
  int starts = 0;

 protected:
  void Start() override { ++starts; }
};

TEST(Dispatch, ComponentsWithoutPhasesLeaveTheWalkButKeepTheirLifecycle) {
  TestSupport::World w;
  GameObject* go = w.Make("props");
  std::vector<Holder*> holders;
  for (int i = 0; i < 100; ++i) holders.push_back(go->AddComponent<Holder>());
  w.Record(w.Make("ticker"), "ticker");
  w.Frames(1);  // a step, an update and a late update: each phase tried once
  EXPECT_EQ(w.runtime.LiveComponentCount(), 1u) << "only the ticker is walked";
  for (Holder* h : holders) EXPECT_EQ(h->starts, 1);

  // Disabled and enabled again: still out of the walk, never started twice.
  holders[0]->SetEnabled(false);
  holders[0]->SetEnabled(true);
  go->SetActive(false);
  go->SetActive(true);
  TestSupport::Calls().clear();
  w.Frames(2);
  EXPECT_EQ(w.runtime.LiveComponentCount(), 1u);
  EXPECT_EQ(holders[0]->starts, 1);
  EXPECT_EQ(TestSupport::Calls(),
            (std::vector<std::string>{"ticker.Update", "ticker.LateUpdate", "ticker.Update", "ticker.LateUpdate"}));
  // A new one added later is started and then leaves the walk too.
  Holder* late = go->AddComponent<Holder>();
  w.Frames(2);
  EXPECT_EQ(late->starts, 1);
  EXPECT_EQ(w.runtime.LiveComponentCount(), 1u);
  DestroyImmediate(go);
  w.Frames(1);
  EXPECT_EQ(w.runtime.LiveComponentCount(), 1u);
}

}  // namespace

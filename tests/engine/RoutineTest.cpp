// Routines: waits, nesting, and dying with their host.
#include <gtest/gtest.h>

#include "engine/core/RoutineScheduler.h"
#include "tests/support/Recorder.h"

using namespace Engine;

namespace {
// Its routines write to the log when they resume, so the log shows how far each has got. Timed
// also writes before its wait, which shows that the start is immediate.
struct Host : Component {
  RW_COMPONENT(Host)
 public:
  std::vector<std::string> log;
  // The wait time is taken by value, so the coroutine keeps its own copy after the call has
  // returned.
  Routine Timed(float s) {
    log.push_back("start");
    co_await WaitSeconds(s);
    log.push_back("timed");
  }
  Routine Child() {
    co_await NextFrame{};
    log.push_back("child");
  }
  // Stays suspended until Child has finished, so its entry must come after Child's.
  Routine Parent() {
    co_await Child();
    log.push_back("parent");
  }
  // Samples Time::InFixedStep() at the moment it resumes. The test expects "after-step": the
  // routine is woken by a physics step but continues outside it.
  Routine Physics() {
    co_await NextFixedStep{};
    log.push_back(Time::InFixedStep() ? "in-step" : "after-step");
  }
  Routine Real(float s) {
    co_await WaitRealSeconds(s);
    log.push_back("real");
  }
};
}  // namespace

// Puts a scaled and a real-time wait side by side under a time scale of 0. The real clock is
// replaced by a local variable, so the test does not depend on how fast it runs.
TEST(Routines, ScaledWaitsFollowTheTimeScaleAndRealWaitsDoNot) {
  TestSupport::World w;
  double clock = 0;
  w.runtime.TimeData().realClock = [&] { return clock; };
  auto* h = w.Make("h")->AddComponent<Host>();
  h->StartRoutine(h->Timed(0.1f));
  h->StartRoutine(h->Real(0.5f));
  EXPECT_EQ(h->log, std::vector<std::string>{"start"}) << "runs at once until its first wait";
  Time::SetTimeScale(0);
  // Ten rounds move the clock by about 1 s, well past the 0.5 s real wait. The scaled wait of 0.1
  // s makes no progress, since each tick of 0.1 counts as 0.
  for (int i = 0; i < 10; ++i) {
    clock += 0.1;
    w.runtime.Tick(0.1f);
  }
  EXPECT_EQ(h->log, (std::vector<std::string>{"start", "real"}));
  Time::SetTimeScale(1);
  w.Frames(6);
  EXPECT_EQ(h->log.back(), "timed");
}

TEST(Routines, AwaitingAnotherRoutineAndThePhysicsStep) {
  TestSupport::World w;
  auto* h = w.Make("h")->AddComponent<Host>();
  auto handle = h->StartRoutine(h->Parent());
  h->StartRoutine(h->Physics());
  EXPECT_TRUE(handle.IsRunning());
  w.Frames(1);
  // Physics was started second but resumes first, because fixed-step waits are served before
  // next-frame waits. Child has finished here, while Parent does not continue until the following
  // frame.
  EXPECT_EQ(h->log, (std::vector<std::string>{"after-step", "child"}));
  w.Frames(1);
  EXPECT_EQ(h->log.back(), "parent");
  EXPECT_FALSE(handle.IsRunning());
}

// Three hosts lose their footing in different ways: a is deactivated, b destroyed, c merely
// disabled. Only c's routine may finish.
TEST(Routines, DieWithTheirHostsDeactivationOrDestruction) {
  TestSupport::World w;
  auto* a = w.Make("a")->AddComponent<Host>();
  auto* b = w.Make("b")->AddComponent<Host>();
  auto* c = w.Make("c")->AddComponent<Host>();
  auto ha = a->StartRoutine(a->Timed(0.05f));
  auto hb = b->StartRoutine(b->Timed(0.05f));
  auto hc = c->StartRoutine(c->Timed(0.05f));
  a->GetGameObject()->SetActive(false);
  Destroy(b->GetGameObject());
  c->SetEnabled(false);  // disabling the component alone keeps its routines
  // Reactivated before any frame runs, so a routine that had only been paused would get its chance
  // to resume. The log staying at "start" shows that it was ended.
  a->GetGameObject()->SetActive(true);
  w.Frames(5);
  EXPECT_EQ(a->log, std::vector<std::string>{"start"}) << "never resumes after deactivation";
  EXPECT_FALSE(ha.IsRunning());
  // The handle may still be asked after its host is gone; b itself is not touched again.
  EXPECT_FALSE(hb.IsRunning());
  EXPECT_EQ(c->log.back(), "timed");

  // Starting on an inactive host fails with an error.
  LogCapture log;
  a->GetGameObject()->SetActive(false);
  EXPECT_FALSE(a->StartRoutine(a->Timed(1)));
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
}

TEST(Routines, TenThousandWaitingRoutinesAllResume) {
  TestSupport::World w;
  auto* h = w.Make("h")->AddComponent<Host>();
  int resumed = 0;
  // The captures live in this closure and not in the coroutine's own state, so tick must stay
  // alive until the routines started from it have finished.
  auto tick = [&]() -> Routine {
    co_await NextFrame{};
    ++resumed;
  };
  for (int i = 0; i < 10000; ++i) h->StartRoutine(tick());
  w.Frames(1);
  EXPECT_EQ(resumed, 10000);
  // Finished routines leave the scheduler within the frame in which they end.
  EXPECT_EQ(w.runtime.Routines().Count(), 0u);
}

// Shared utility routines: delayed calls, weighted picks, number formatting, pool.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/core/DunePool.h"
#include "game/core/DuneUtils.h"
#include "tests/support/Recorder.h"

using namespace Engine;
using namespace Rustwind;

// Below 10,000 the number is written out with separators; above that it is cut to about three
// significant digits. The unit is chosen before rounding, so 999999 becomes "1,000K" and not "1M",
// and there is no unit above M. The smallest int is included because its magnitude does not fit in
// an int, so a plain negation would overflow.
TEST(DuneUtils, KiloFormatTable) {
  const std::pair<int, const char*> cases[] = {
      {0, "0"},
      {1234, "1,234"},
      {9999, "9,999"},
      {-1234, "-1,234"},
      {10000, "10K"},
      {12500, "12.5K"},
      {-15000, "-15K"},
      {99999, "100K"},
      {123456, "123K"},
      {999999, "1,000K"},
      {1234567, "1.23M"},
      {1500000, "1.5M"},
      {123456789, "123M"},
      {1234567890, "1,235M"},
      {std::numeric_limits<int>::min(), "-2,147M"},
  };
  for (auto [num, text] : cases) EXPECT_EQ(DuneUtils::KiloFormat(num), text) << num;
}

// Weights that cannot be used, such as zero, negative or NaN, are not picked, and -1 means that
// nothing could be. An infinite weight beats the finite ones.
TEST(DuneUtils, WeightedIndexEdgeCases) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(DuneUtils::GetRandomWeightedIndex({}), -1);
  const std::vector<float> infinite{1, inf, 5};
  const std::vector<float> zeros{0, 0};
  const std::vector<float> negative{-3, 2};
  const std::vector<float> withNan{2, nan, 2};
  Random::InitState(1);
  for (int i = 0; i < 500; ++i) {
    EXPECT_EQ(DuneUtils::GetRandomWeightedIndex(infinite), 1);
    EXPECT_EQ(DuneUtils::GetRandomWeightedIndex(zeros), -1);
    EXPECT_EQ(DuneUtils::GetRandomWeightedIndex(negative), 1);
    // Either neighbour of the NaN entry is a fair answer, so only index 1 is ruled out.
    EXPECT_NE(DuneUtils::GetRandomWeightedIndex(withNan), 1);
  }
  // The infinite weight answers without drawing: the random sequence is untouched.
  Random::InitState(9);
  const float expected = Random::Value();
  Random::InitState(9);
  DuneUtils::GetRandomWeightedIndex(infinite);
  EXPECT_EQ(Random::Value(), expected);
}

// A draw of exactly 1 (seed 5522636 gives it first) lies past the rounded sum
// of twelve equal shares: it still picks a weight, the last usable one.
TEST(DuneUtils, WeightedIndexDrawOfOneStillPicks) {
  Random::InitState(5522636);
  ASSERT_EQ(Random::Value(), 1.0f);
  const std::vector<float> twelve(12, 1.0f);
  const std::vector<float> lastIsZero{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
  Random::InitState(5522636);
  EXPECT_EQ(DuneUtils::GetRandomWeightedIndex(twelve), 11);
  Random::InitState(5522636);
  EXPECT_EQ(DuneUtils::GetRandomWeightedIndex(lastIsZero), 11);
}

TEST(DuneUtils, WeightedIndexFollowsTheWeights) {
  const std::vector<float> weights{1, 3};
  Random::InitState(5);
  int ones = 0;
  for (int i = 0; i < 4000; ++i) ones += DuneUtils::GetRandomWeightedIndex(weights) == 1;
  // Weight 3 out of a total of 4 gives 0.75. Over 4000 draws the standard deviation is about
  // 0.007, so the tolerance of 0.03 leaves room for more than four of them.
  EXPECT_NEAR(ones / 4000.0, 0.75, 0.03);
}

// The rule subtracts entries from r until it is no longer above 0 and returns the entry reached.
// For r = 0.375: 0.375 - 0.25 = 0.125 is still positive, 0.125 - 0.25 is not, so the index is 1.
// With r = 0 nothing is subtracted at all.
TEST(DuneUtils, PickOneFollowsTheCumulativeRuleForKnownDraws) {
  // Entries are binary fractions, so every subtraction is exact.
  struct Case {
    std::vector<float> prob;
    float r;
    // An index of -1 stands for an empty list.
    int index;
  } cases[] = {
      {{0.25f, 0.25f, 0.5f}, 0.0f, 0},  // r = 0: the start index -1 is raised to 0
      {{0.25f, 0.25f, 0.5f}, 0.125f, 0},
      {{0.25f, 0.25f, 0.5f}, 0.25f, 0},  // reaching 0 exactly stops on that entry
      {{0.25f, 0.25f, 0.5f}, 0.375f, 1},
      {{0.25f, 0.25f, 0.5f}, 0.5f, 1},
      {{0.25f, 0.25f, 0.5f}, 0.625f, 2},
      {{0.25f, 0.25f, 0.5f}, 1.0f, 2},  // r = 1 uses up the whole sum on the last entry
      {{0.125f, 0.125f}, 1.0f, 1},      // sum below 1: running out gives the last index
      {{0.125f, 0.125f}, 0.0625f, 0},
      {{0.0f, 0.5f, 0.5f}, 0.0f, 0},     // even a zero entry, when r is 0
      {{0.0f, 0.5f, 0.5f}, 0.0625f, 1},  // otherwise a zero entry is passed over
      {{0.5f, 0.25f, 0.25f}, 1.0f, 2},
      {{1.0f}, 1.0f, 0},
      {{}, 0.5f, -1},
  };
  for (const Case& k : cases)
    EXPECT_EQ(DuneUtils::PickOne(k.prob, k.r), k.index) << "r = " << k.r << ", " << k.prob.size() << " entries";

  // The drawing form takes exactly one engine draw and applies the same rule to it.
  const std::vector<float> prob{0.25f, 0.25f, 0.5f};
  for (uint64_t seed = 1; seed <= 50; ++seed) {
    Random::InitState(seed);
    const float r = Random::Value();
    // The second draw after seeding. If PickOne(prob) drew twice or not at all, the Value call
    // after it would not return this number.
    const float next = Random::Value();
    Random::InitState(seed);
    EXPECT_EQ(DuneUtils::PickOne(prob), DuneUtils::PickOne(prob, r)) << "seed " << seed;
    EXPECT_EQ(Random::Value(), next) << "seed " << seed;
  }
}

// Four calls are scheduled, and only the one whose host stays active may run. The others share the
// lost counter, which has to stay at 0.
TEST(DuneUtils, InvokeDiesWithItsHost) {
  TestSupport::World w;
  auto* keep = w.Make("keep");
  auto* gone = w.Make("gone");
  auto* hidden = w.Make("hidden");
  auto* keepHost = w.Record(keep, "k");
  int calls = 0, lost = 0;
  DuneUtils::Invoke(
      keepHost, [&] { ++calls; }, 0.1f);
  DuneUtils::Invoke(
      w.Record(gone, "g"), [&] { ++lost; }, 0.1f);
  DuneUtils::Invoke(
      w.Record(hidden, "h"), [&] { ++lost; }, 0.1f);
  // A missing host drops the call without running it, even when there is no delay to wait for.
  DuneUtils::Invoke(
      nullptr, [&] { ++lost; }, 0.0f);
  // Lets the delays get under way first, so that the hosts are lost in the middle of a wait.
  w.Frames(2);
  Destroy(gone);
  hidden->SetActive(false);
  // Switching the object back on does not bring the pending call back.
  hidden->SetActive(true);
  w.Frames(2);
  EXPECT_EQ(calls, 0) << "not before its delay";
  // Four frames were too few for the 0.1 s delay; these three carry it past.
  w.Frames(3);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(lost, 0);

  // Paused time holds the scaled call back.
  Time::SetTimeScale(0);
  // The delay is tiny, so only the time scale of 0 can be what holds it through ten frames.
  DuneUtils::Invoke(
      keepHost, [&] { ++calls; }, 0.01f);
  w.Frames(10);
  EXPECT_EQ(calls, 1);
}

TEST(DuneUtils, WaitForRealTimeIgnoresThePause) {
  TestSupport::World w;
  double clock = 0;
  w.runtime.TimeData().realClock = [&] { return clock; };
  auto* host = w.Record(w.Make("host"), "host");
  Time::SetTimeScale(0);
  int calls = 0;
  // Started by hand, InvokeRoutine counts its delay in real seconds, unlike Invoke, whose delay
  // stands still at time scale 0. The two are not interchangeable while the game is paused.
  host->StartRoutine(DuneUtils::InvokeRoutine(
      host, [&] { ++calls; }, 2.0f));
  // Nineteen steps of 0.1 bring the clock to about 1.9 s, just short of the 2 s delay.
  for (int i = 0; i < 19; ++i) {
    clock += 0.1;
    w.runtime.Tick(0.1f);
  }
  EXPECT_EQ(calls, 0);
  // Goes to about 2.05 and not to 2 exactly, because repeated sums of 0.1 are inexact. The
  // callback then has two ticks in which to run.
  clock += 0.15;
  w.runtime.Tick(0.1f);
  w.runtime.Tick(0.1f);
  EXPECT_EQ(calls, 1);
  // Zero or negative finishes at once.
  auto handle = host->StartRoutine(DuneUtils::WaitForRealTime(-1));
  EXPECT_FALSE(handle.IsRunning());
}

TEST(DuneUtils, InvokeAfterFrameWaitsForThePhysicsStep) {
  TestSupport::World w;
  auto* host = w.Record(w.Make("host"), "host");
  int calls = 0;
  DuneUtils::InvokeAfterFrame(host, [&] { ++calls; });
  EXPECT_EQ(calls, 0);
  w.runtime.Tick(0.005f);  // no physics step in this frame
  EXPECT_EQ(calls, 0);
  // 0.005 + 0.02 = 0.025 s has now accumulated, enough for one step of 0.02, and the callback runs
  // in that same frame.
  w.runtime.Tick(0.02f);
  EXPECT_EQ(calls, 1);
}

TEST(DuneUtils, HierarchyHelpers) {
  TestSupport::World w;
  auto* root = w.Make("root");
  DuneUtils::DestroyAllChildren(root->GetTransform());  // no children: nothing happens
  auto* a = w.Make("a", root);
  w.Make("b", root);
  w.Make("a1", a);
  DuneUtils::AddTagRecursively(root, "Interactable");
  // The root is tagged along with its three descendants, hence four.
  EXPECT_EQ(FindGameObjectsWithTag("Interactable").size(), 4u);

  root->GetTransform()->SetLocalScale({2, 4, 1});
  // Under a parent scaled by (2, 4, 1), a world scale of 1 needs a local scale of (0.5, 0.25, 1).
  DuneUtils::SetGlobalScale(a->GetTransform(), {1, 1, 1});
  const Vec3 s = a->GetTransform()->LossyScale();
  EXPECT_NEAR(s.x, 1, 1e-5);
  EXPECT_NEAR(s.y, 1, 1e-5);

  DuneUtils::DestroyAllChildren(root->GetTransform());
  // The count is checked with no frame in between, so the children have to be gone as soon as the
  // call returns.
  EXPECT_EQ(root->GetTransform()->ChildCount(), 0);
  EXPECT_EQ(DuneUtils::LoadTexture("/no/such/file.png"), nullptr);
}

// The pool delegates to three callbacks: create, get and release. The get and release callbacks
// move items in and out of Pool() themselves; the class does not do it for them.
TEST(DunePool, InitializeGetRelease) {
  int created = 0;
  std::vector<int> released;
  // The callbacks need the pool they are passed to, which does not exist yet. They capture this
  // pointer by reference, and it must be set before TryGet or Release is called.
  DunePool<int>* self = nullptr;
  DunePool<int> pool([&] { return ++created; },
                     [&] {
                       int v = self->Pool().back();
                       self->Pool().pop_back();
                       return v;
                     },
                     [&](int v) {
                       released.push_back(v);
                       self->Pool().push_back(v);
                     });
  self = &pool;
  // Has to be set before Initialize, which creates this many items.
  pool.MaxPoolSize = 3;
  pool.Initialize();
  EXPECT_EQ(pool.Pool(), (std::vector<int>{1, 2, 3}));
  int got = 0;
  EXPECT_TRUE(pool.TryGet(got));
  // The get callback takes from the back, so the item created last comes out first.
  EXPECT_EQ(got, 3);
  pool.Release(got);
  // Only the explicit Release is recorded; filling the pool does not go through that callback.
  EXPECT_EQ(released, std::vector<int>{3});

  DunePool<int> noGet([] { return 0; }, nullptr, nullptr);
  LogCapture log;
  // Without a get callback TryGet reports failure and logs one error instead of calling an empty
  // function.
  EXPECT_FALSE(noGet.TryGet(got));
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
}

// Curves of one value over time: straight lines between keys, the ends held,
// and content that breaks the key order read without a crash.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/AnimationCurve.h"

namespace {

using Engine::AnimationCurve;

TEST(AnimationCurve, ReadsBetweenItsKeysAndHoldsItsEnds) {
  const AnimationCurve curve{{{0, 0}, {0.5f, 0.1f}, {1, 1}}};
  struct Case {
    float time, value;
  };
  for (const Case& c :
       {Case{-1, 0}, Case{0, 0}, Case{0.25f, 0.05f}, Case{0.5f, 0.1f}, Case{0.75f, 0.55f}, Case{1, 1}, Case{3, 1}}) {
    SCOPED_TRACE(c.time);
    EXPECT_NEAR(curve.Evaluate(c.time), c.value, 1e-6f);
  }
  EXPECT_FLOAT_EQ(curve.Evaluate(std::numeric_limits<float>::quiet_NaN()), 0) << "NaN reads the first key";
  EXPECT_FLOAT_EQ(AnimationCurve{}.Evaluate(0.5f), 0) << "an empty curve reads 0";
  EXPECT_FLOAT_EQ(AnimationCurve::Linear().Evaluate(0.3f), 0.3f);
}

TEST(AnimationCurve, StackedOrOutOfOrderKeysStepInsteadOfDividingByZero) {
  const AnimationCurve stacked{{{0, 0}, {0.5f, 0.2f}, {0.5f, 0.8f}, {1, 1}}};
  EXPECT_FLOAT_EQ(stacked.Evaluate(0.5f), 0.2f);
  EXPECT_TRUE(std::isfinite(stacked.Evaluate(0.5001f)));
  const AnimationCurve backwards{{{1, 1}, {0, 0}}};
  for (float t : {-1.0f, 0.0f, 0.5f, 1.0f, 2.0f}) EXPECT_TRUE(std::isfinite(backwards.Evaluate(t))) << t;
}

}  // namespace

// Frame-time quantiles in constant memory against the exact nearest-rank values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engine/core/DurationHistogram.h"

using Engine::DurationHistogram;

namespace {

// Takes its own copy of the values, so sorting leaves the caller's order alone. The list must not
// be empty.
double NearestRank(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  // Ranks count from 1: four values at q = 0.5 give rank 2, the second smallest. The lower bound
  // of 1 makes q = 0 the minimum instead of indexing before the start.
  const size_t rank = std::max<size_t>(1, static_cast<size_t>(std::ceil(q * static_cast<double>(v.size()))));
  return v[rank - 1];
}

TEST(DurationHistogram, QuantilesAreTheNearestRankValuesWithinOnePercent) {
  std::mt19937 rng(3);
  struct Case {
    const char* name;
    std::vector<double> values;
  };
  std::vector<Case> cases;
  // The median of a lognormal is the exponential of its first parameter, so half the values fall
  // below 0.02 ms.
  std::lognormal_distribution<double> frames(std::log(0.02), 0.8);  // a game's frame times around 20 µs
  Case typical{"frames", {}};
  for (int i = 0; i < 100000; ++i) typical.values.push_back(frames(rng));
  cases.push_back(typical);
  Case spikes{"spikes", std::vector<double>(990, 0.01)};
  // Of 1000 values, the p99 has rank 990, the last of the short ones; one rank further would read
  // 40.
  spikes.values.insert(spikes.values.end(), 10, 40.0);  // 1 % long frames: the p99 is still a short one
  cases.push_back(spikes);
  cases.push_back({"one", {3.0}});
  cases.push_back({"tiny and huge", {1e-6, 5e-4, 2.0, 5e6}});
  for (const Case& c : cases) {
    DurationHistogram h;
    for (double v : c.values) h.Add(v);
    EXPECT_EQ(h.Count(), c.values.size()) << c.name;
    EXPECT_EQ(h.Max(), *std::max_element(c.values.begin(), c.values.end())) << c.name;
    for (double q : {0.0, 0.5, 0.99, 1.0}) {
      const double exact = NearestRank(c.values, q), got = h.Quantile(q);
      // Below the smallest bin only an upper bound is checked, not the one percent.
      if (exact < DurationHistogram::kMinMs) EXPECT_LE(got, DurationHistogram::kMinMs) << c.name << " q=" << q;
      else if (exact > 1e5) EXPECT_EQ(got, exact) << c.name << " q=" << q << ": beyond the bins, the maximum";
      else EXPECT_NEAR(got, exact, exact * 0.01) << c.name << " q=" << q;
    }
  }
}

TEST(DurationHistogram, EmptyClearedAndNonDurationsReadAsNothing) {
  DurationHistogram h;
  EXPECT_EQ(h.Quantile(0.5), 0);
  EXPECT_EQ(h.Max(), 0);
  // Neither NaN nor a negative value may be counted.
  h.Add(std::nan(""));
  h.Add(-1);
  EXPECT_EQ(h.Count(), 0u);
  h.Add(2);
  h.Clear();
  EXPECT_EQ(h.Count(), 0u);
  EXPECT_EQ(h.Quantile(0.99), 0);
}

}  // namespace

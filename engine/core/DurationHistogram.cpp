/*
 * Counts durations in logarithmic bins and answers quantiles by summing counts until the wanted
 * rank is reached. Bin 0 takes everything up to kMinMs, and the last bin everything too long for
 * the others.
 */
#include "engine/core/DurationHistogram.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {
constexpr double kMaxMs = 1e5;
const double kLogRatio = std::log(DurationHistogram::kRatio);
const size_t kBins = static_cast<size_t>(std::ceil(std::log(kMaxMs / DurationHistogram::kMinMs) / kLogRatio)) + 1;
}  // namespace

DurationHistogram::DurationHistogram() : bins_(kBins, 0) {}

void DurationHistogram::Add(double ms) {
  if (!(ms >= 0)) return;  // NaN or negative: not a duration
  // 0.002 ms: log(2) / log(1.01) is 69.66, so bin 70, which spans about 0.001987 to 0.002007 ms.
  const double bin = ms <= kMinMs ? 0.0 : std::floor(std::log(ms / kMinMs) / kLogRatio) + 1.0;
  ++bins_[std::min(static_cast<size_t>(bin), bins_.size() - 1)];
  min_ = count_ ? std::min(min_, ms) : ms;
  max_ = count_ ? std::max(max_, ms) : ms;
  ++count_;
}

void DurationHistogram::Clear() {
  std::fill(bins_.begin(), bins_.end(), 0u);
  count_ = 0;
  min_ = max_ = 0;
}

double DurationHistogram::Quantile(double q) const {
  if (count_ == 0) return 0;
  // The median of 5 samples has rank ceil(2.5) = 3; q = 0 still asks for rank 1, the smallest.
  const uint64_t rank = std::max<uint64_t>(1, static_cast<uint64_t>(std::ceil(std::clamp(q, 0.0, 1.0) * count_)));
  uint64_t seen = 0;
  for (size_t i = 0; i < bins_.size(); ++i) {
    seen += bins_[i];
    if (seen < rank) continue;
    if (i == bins_.size() - 1) return max_;  // the overflow bin: all that is known is the largest
    // The bin's geometric middle, never outside what was seen.
    const double lower = i == 0 ? 0.0 : kMinMs * std::pow(kRatio, static_cast<double>(i - 1));
    const double middle = i == 0 ? kMinMs * 0.5 : lower * std::sqrt(kRatio);
    // With 5 ms as the only value seen, the clamp returns exactly 5.
    return std::clamp(middle, min_, max_);
  }
  return max_;
}

}  // namespace Engine

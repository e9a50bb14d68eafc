#pragma once
// Durations in constant memory, for runs of any length: log-spaced bins 1 %
// wide from 1 µs to 100 s, so a median or a 99th percentile is reported within
// 1 % of the exact nearest-rank value however many frames were counted.

#include <cstdint>
#include <vector>

namespace Engine {

class DurationHistogram {
 public:
  DurationHistogram();

  void Add(double milliseconds);
  void Clear();
  uint64_t Count() const { return count_; }
  double Max() const { return count_ ? max_ : 0.0; }
  /// The nearest-rank quantile (q in 0..1) to within a bin; 0 when empty.
  double Quantile(double q) const;

  static constexpr double kMinMs = 1e-3;  ///< (ms) the first bin's lower edge
  static constexpr double kRatio = 1.01;  ///< each bin's upper edge over its lower

 private:
  std::vector<uint32_t> bins_;
  uint64_t count_ = 0;
  double min_ = 0, max_ = 0;
};

}  // namespace Engine

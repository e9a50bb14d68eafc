#pragma once
// A curve of one value over time, authored as keys: straight lines between
// neighbouring keys, the nearest key held before the first and after the last.
// An empty curve reads 0.
//
// Content: {"keys": [{"time": 0, "value": 0}, {"time": 1, "value": 1}]}, keys
// in increasing time.

#include <vector>

#include "engine/core/TypeInfo.h"

namespace Engine {

struct CurveKey {
  float time = 0;
  float value = 0;
  static void Reflect(FieldList<CurveKey>& f) {
    f.Add("time", &CurveKey::time);
    f.Add("value", &CurveKey::value);
  }
};

struct AnimationCurve {
  std::vector<CurveKey> keys;

  static void Reflect(FieldList<AnimationCurve>& f) { f.Add("keys", &AnimationCurve::keys); }

  // The straight line from (0, 0) to (1, 1).
  static AnimationCurve Linear() { return AnimationCurve{{{0, 0}, {1, 1}}}; }

  float Evaluate(float time) const {
    if (keys.empty()) return 0;
    if (!(time > keys.front().time)) return keys.front().value;  // NaN reads the first key
    for (size_t i = 1; i < keys.size(); ++i) {
      const CurveKey& a = keys[i - 1];
      const CurveKey& b = keys[i];
      if (time > b.time) continue;
      const float span = b.time - a.time;
      if (!(span > 0)) return b.value;  // keys out of order or stacked: a step
      return a.value + (b.value - a.value) * ((time - a.time) / span);
    }
    return keys.back().value;
  }
};

}  // namespace Engine

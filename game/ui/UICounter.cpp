#include "game/ui/UICounter.h"

#include <algorithm>
#include <cmath>

namespace Rustwind {

float UICounter::StripY(float input, int k) {
  // The ones strip rolls with the fraction; each higher strip stands on its
  // whole digit and turns only while the strip below it passes from 9 to 0.
  const double value = std::isfinite(input) && input > 0 ? static_cast<double>(input) : 0.0;
  double position = std::fmod(value, 10.0);
  for (int i = 1; i <= k; ++i) {
    const double digit = std::fmod(std::floor(value / std::pow(10.0, i)), 10.0);
    position = digit + std::max(0.0, position - 9.0);
  }
  return static_cast<float>(kTop - kStep * position);
}

void UICounter::UpdateValue(float input) {
  Engine::UI::RectTransform* strips[] = {_a.Get(), _b.Get(), _c.Get(), _d.Get()};
  for (int k = 0; k < 4; ++k)
    if (strips[k]) strips[k]->anchoredPosition = Engine::Vec2(0, StripY(input, k));
}

}  // namespace Rustwind

#include "game/ui/UICounter.h"

#include <cmath>

namespace Rustwind {

float UICounter::StripY(float input, int k) {
  const double digit = std::fmod(static_cast<double>(input) / std::pow(10.0, k), 10.0);
  return static_cast<float>(kTop - kStep * digit);
}

void UICounter::UpdateValue(float input) {
  Engine::UI::RectTransform* strips[] = {_a.Get(), _b.Get(), _c.Get(), _d.Get()};
  for (int k = 0; k < 4; ++k)
    if (strips[k]) strips[k]->anchoredPosition = Engine::Vec2(0, StripY(input, k));
}

}  // namespace Rustwind

#pragma once
// A rolling odometer of four digit strips (ones, tens, hundreds, thousands).
// Each strip is a column of digit cells moved vertically by its anchored
// position: y = 750 - 75 x digit. The ones strip keeps its fraction; a higher
// strip turns only while the one below it passes from 9 to 0, as the wheels of
// a mechanical counter do.

#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"

namespace Rustwind {

class UICounter : public Engine::Component {
  RW_COMPONENT(UICounter)
 public:
  static constexpr float kTop = 750;  ///< strip position of digit 0
  static constexpr float kStep = 75;  ///< one digit cell (canvas units)

  void UpdateValue(float input);

  // Where a strip stands for a value: k = 0 ones, 1 tens, 2 hundreds, 3 thousands.
  static float StripY(float input, int k);

  static void Reflect(Engine::FieldList<UICounter>& f) {
    f.Add("_a", &UICounter::_a);
    f.Add("_b", &UICounter::_b);
    f.Add("_c", &UICounter::_c);
    f.Add("_d", &UICounter::_d);
  }

 private:
  Engine::Ref<Engine::UI::RectTransform> _a, _b, _c, _d;
};

}  // namespace Rustwind

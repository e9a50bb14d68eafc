/*
 * Turns raw down and up flags into press time and clicks.
 */
#include "game/input/InputState.h"

#include "engine/core/Time.h"

namespace Rustwind {

void PointerState::UpdatePointer() {
  if (IsClicked) IsClicked = false;
  if (IsDown) {
    _isDownBegin = true;
  } else if (!_isDownBegin) {
    if (IsUp) {
      _isDownBegin = false;
      _pressTime = 0;
    }
    return;
  }
  _pressTime += Engine::Time::DeltaTime();
  // The time includes this frame: 0.28 s plus a 0.03 s frame is no click.
  if (_isDownBegin && IsUp && _pressTime < kClickTime) IsClicked = true;
  if (IsUp) {
    _isDownBegin = false;
    _pressTime = 0;
  }
}

}  // namespace Rustwind

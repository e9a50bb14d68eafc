#pragma once
// The look area of the touch controls. A finger that lands inside the area
// (and not on a control drawn over it) holds the zone until it lifts, even
// once it leaves the area; its movement, as a fraction of the screen per
// frame, is smoothed into `inputVector`.

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"

namespace Rustwind {

class TouchZone : public Engine::Component {
  RW_COMPONENT(TouchZone)
 public:
  // Before the input manager asks the touch source for the frame's record.
  static constexpr int kExecutionOrder = -600;

  Engine::Ref<Engine::UI::RectTransform> dynamicArea;  ///< where a look touch may begin
  Engine::Vec2 inputVector{0, 0};                      ///< smoothed look movement
  float _inputSmoothDamp = 0.1f;                       ///< smoothing time, seconds
  bool _isBegin = false;
  int32_t _beginIndex = 0;
  Engine::Vec2 _lastPos{0, 0};
  int32_t _touchCount = 0;
  bool sc = false;
  Engine::Vec2 _localPos{0, 0};
  bool isInRect = false;
  Engine::Vec2 _touchPos{0, 0};
  Engine::Vec2 _targetInputVector{0, 0};
  Engine::Vec2 _vel{0, 0};
  Engine::Touch _activeTouch;

  static void Reflect(Engine::FieldList<TouchZone>& f) {
    f.Add("dynamicArea", &TouchZone::dynamicArea);
    f.Add("_inputSmoothDamp", &TouchZone::_inputSmoothDamp);
    f.Add("_hint", &TouchZone::_hint);
    f.Add("_hintSeconds", &TouchZone::_hintSeconds);
  }

  // A hint drawn on the area for a new player's first minute of play, then hidden.
  Engine::Ref<Engine::GameObject> _hint;
  float _hintSeconds = 60;
  float _hintShown = 0;

  float Horizontal() const { return inputVector.x; }
  float Vertical() const { return inputVector.y; }
  Engine::Vec2 Direction() const { return inputVector; }
  bool IsTouch() const { return _isBegin; }
  const Engine::Touch& ActiveTouch() const { return _activeTouch; }

 protected:
  void Update() override;
  void OnDisable() override;

 private:
  // True when the zone takes the touch.
  bool Process(const Engine::Touch& touch);
  // Whether a landing finger is on a control drawn over the area (a button).
  bool OnOtherControl(Engine::Vec2 screen) const;
};

}  // namespace Rustwind

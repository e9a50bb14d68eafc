#pragma once
// The floating move stick of the touch controls: a finger that lands on the
// left half of the screen places the stick's base under it, and dragging away
// from there deflects the stick up to full at `handleLimit` screen pixels.

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Rustwind {

class Joystick : public Engine::Component {
  RW_COMPONENT(Joystick)
 public:
  // Before the input manager asks the touch source for the frame's record.
  static constexpr int kExecutionOrder = -600;

  Engine::Ref<Engine::UI::RectTransform> joystickBackground;  ///< the base, moved to where the finger lands
  Engine::Ref<Engine::UI::RectTransform> joystickHandle;      ///< the knob, a child of the base
  Engine::Ref<Engine::UI::CanvasGroup> alphaGroup;            ///< faded in while the stick is used
  float alphaSpeedChange = 5;                                 ///< fade rate factor
  float handleLimit = 100;                                    ///< full deflection, screen pixels
  float restAlpha = 0;  ///< the base's opacity with no finger on it (where it was last touched)
  float _targetAlpha = 0;
  Engine::Ref<Engine::UI::RectTransform> _canvasRect;  ///< the area the base is placed in
  Engine::Vec2 inputVector{0, 0};
  int32_t _touchId = -1;
  Engine::Vec2 _joystickStartPosition{0, 0};

  static void Reflect(Engine::FieldList<Joystick>& f) {
    f.Add("joystickBackground", &Joystick::joystickBackground);
    f.Add("joystickHandle", &Joystick::joystickHandle);
    f.Add("alphaGroup", &Joystick::alphaGroup);
    f.Add("alphaSpeedChange", &Joystick::alphaSpeedChange);
    f.Add("handleLimit", &Joystick::handleLimit);
    f.Add("_targetAlpha", &Joystick::_targetAlpha);
    f.Add("restAlpha", &Joystick::restAlpha);
    f.Add("_canvasRect", &Joystick::_canvasRect);
  }

  float Horizontal() const { return inputVector.x; }
  float Vertical() const { return inputVector.y; }
  Engine::Vec2 Direction() const { return inputVector; }
  bool IsHeld() const { return _touchId >= 0; }

 protected:
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Release();
  void PlaceHandle(Engine::Vec2 offsetPixels);

  Engine::EventToken _sceneToken = 0;
  bool _subscribed = false;
};

}  // namespace Rustwind

#pragma once
// The floating interaction prompt: the widget, its progress circle, and the
// manager that fades it, keeps it up a moment after it is no longer wanted,
// glides it to the aimed object and shrinks it when the camera is close.

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/core/SceneSingleton.h"
#include "game/interaction/IInteractable.h"

namespace Rustwind {

class FPSController;
class PlayerInput;

// A fill whose size follows its value (0 to 1).
class CircleFill : public Engine::Component {
  RW_COMPONENT(CircleFill)
 public:
  float Value() const { return _value; }
  void SetValue(float value);
  static void Reflect(Engine::FieldList<CircleFill>& f) {
    f.Add("_fill", &CircleFill::_fill);
    f.Add("_value", &CircleFill::_value);
  }

 private:
  Engine::Ref<Engine::Transform> _fill;
  float _value = 1;
};

// The prompt widget: a rich-text label and the progress circle.
class InteractInfo : public Engine::Component {
  RW_COMPONENT(InteractInfo)
 public:
  void SetState(const InteractableInfo& info);
  void SetText(const std::string& text);
  void SetFillState(float fill, bool active);

  Engine::Transform* UI() const { return _ui.Get(); }
  Engine::UI::CanvasGroup* Canvas() const { return _canvasGroup.Get(); }
  float BaseZOffsetOffset() const { return _baseZOffset; }
  Engine::UI::Text* Label() const { return _text.Get(); }
  CircleFill* Fill() const { return _fill.Get(); }

  static void Reflect(Engine::FieldList<InteractInfo>& f) {
    f.Add("_text", &InteractInfo::_text);
    f.Add("_ui", &InteractInfo::_ui);
    f.Add("_fill", &InteractInfo::_fill);
    f.Add("_canvasGroup", &InteractInfo::_canvasGroup);
  }

 protected:
  void Awake() override;

 private:
  void SetFillActive(bool active);

  Engine::Ref<Engine::UI::Text> _text;
  Engine::Ref<Engine::Transform> _ui;
  Engine::Ref<CircleFill> _fill;
  float _baseZOffset = 0;
  Engine::Ref<Engine::UI::CanvasGroup> _canvasGroup;
};

class InteractionInfoManager : public SceneSingleton<InteractionInfoManager> {
  RW_COMPONENT(InteractionInfoManager)
 public:
  void Show() { _targetActiveState = true; }
  void Hide() { _targetActiveState = false; }
  // The visibility the interaction manager asks for this frame.
  void SetTargetActiveState(bool state) { _targetActiveState = state; }
  bool TargetActiveState() const { return _targetActiveState; }
  bool ProcessedActiveState() const { return _processedActiveState; }
  float Alpha() const { return _alphaState; }
  Engine::Vec3 TargetPosition() const { return _targetPosition; }

  void UpdateInfo(const InteractableInfo& state, const Engine::Vec3& position);
  // Moves the widget under parent (the seated car), or back to the scene root.
  void SetParent(Engine::Transform* parent);

  InteractInfo* Widget() const { return _infoText.Get(); }
  void SetWidget(InteractInfo* widget) { _infoText = widget; }
  void SetController(FPSController* controller);

  static void Reflect(Engine::FieldList<InteractionInfoManager>& f) {
    f.Add("_infoText", &InteractionInfoManager::_infoText);
    f.Add("_hideDelay", &InteractionInfoManager::_hideDelay);
    f.Add("_alphaSpeed", &InteractionInfoManager::_alphaSpeed);
    f.Add("_smoothDampTime", &InteractionInfoManager::_smoothDampTime);
  }

 protected:
  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  Engine::Transform* WidgetTransform() const;
  void FollowSeatedCar();
  Engine::Transform* CameraTransform() const;

  Engine::Ref<InteractInfo> _infoText;
  float _hideDelay = 0.1f;
  float _alphaSpeed = 5;
  float _smoothDampTime = 0.2f;
  Engine::Vec3 _refVelocity{0.0f};
  Engine::Ref<Engine::Camera> _camera;
  Engine::Ref<FPSController> _controller;
  bool _targetActiveState = false;
  bool _processedActiveState = false;
  float _alphaState = 0;
  float _hideTimer = 0;
  Engine::Vec3 _targetPosition{0.0f};

  Engine::Ref<PlayerInput> _router;
  Engine::EventToken _routerToken = 0;
};

}  // namespace Rustwind

/*
 * Shows one floating prompt and animates it each frame. The interaction manager sets the wanted
 * visibility and passes content and a world position; Update then fades, delays hiding, glides and
 * scales the widget toward that state. The wanted visibility and the one in force are separate
 * flags, so a brief loss of aim does not make the prompt flicker. Seat changes move the widget
 * under the car or back out, which changes the space its local position is measured in.
 */
#include "game/interaction/InteractionInfoManager.h"

#include <limits>

#include "game/input/PlayerInput.h"
#include "game/player/FPSController.h"
#include "game/vehicle/CarControllerV2.h"

namespace Rustwind {

using namespace Engine;

void CircleFill::SetValue(float value) {
  _value = Math::Clamp01(value);
  if (Transform* fill = _fill.Get()) fill->SetLocalScale(Vec3(_value));
}

void InteractInfo::Awake() {
  if (!_text) _text = GetComponent<UI::Text>();
  if (!_canvasGroup) _canvasGroup = GetComponent<UI::CanvasGroup>();
  if (Transform* ui = _ui.Get()) _baseZOffset = ui->LocalPosition().z;
}

void InteractInfo::SetFillActive(bool active) {
  CircleFill* fill = _fill.Get();
  // Content is refreshed every frame while aiming, so the circle's object is switched only when
  // its state really differs.
  if (fill && fill->GetGameObject()->ActiveSelf() != active) fill->GetGameObject()->SetActive(active);
}

void InteractInfo::SetState(const InteractableInfo& info) {
  SetText(info.TextInfo);
  SetFillActive(info.ShowProgress);
  if (CircleFill* fill = _fill.Get()) fill->SetValue(info.Progress);
}

void InteractInfo::SetText(const std::string& text) {
  if (UI::Text* label = _text.Get()) label->SetText(text);
}

void InteractInfo::SetFillState(float value, bool active) {
  if (CircleFill* fill = _fill.Get()) fill->SetValue(value);
  SetFillActive(active);
}

void InteractionInfoManager::Awake() {
  _camera = Camera::Main();
  if (!_controller) _controller = FindObjectOfType<FPSController>(true);
  // Seated, the prompt rides with the car (the router announces every seat change).
  if (PlayerInput* router = PlayerInput::Instance()) {
    _router = router;
    // The callback captures this manager, so OnDestroy has to remove it using the router and token
    // kept here.
    _routerToken = router->OnChangedState.Add([this] { FollowSeatedCar(); });
  }
}

void InteractionInfoManager::OnDestroy() {
  if (PlayerInput* router = _router.Get()) router->OnChangedState.Remove(_routerToken);
}

void InteractionInfoManager::FollowSeatedCar() {
  FPSController* player = _controller.Get();
  CarControllerV2* car = player && player->IsInCar ? player->Car() : nullptr;
  // On foot, or without a player or car, the null parent detaches the widget again.
  SetParent(car ? car->GetTransform() : nullptr);
}

Transform* InteractionInfoManager::WidgetTransform() const {
  InteractInfo* widget = _infoText.Get();
  if (!widget) return nullptr;
  // The canvas group's transform is preferred, and parenting and gliding both go through here so
  // that they act on the same transform.
  UI::CanvasGroup* group = widget->Canvas();
  return group ? group->GetTransform() : widget->GetTransform();
}

Transform* InteractionInfoManager::CameraTransform() const {
  FPSController* controller = _controller.Get();
  // The player's camera is looked up on each call, so a change of camera is followed; the one
  // found in Awake is only the fallback.
  Camera* camera = controller ? controller->Camera() : nullptr;
  if (!camera) camera = _camera.Get();
  return camera ? camera->GetTransform() : nullptr;
}

void InteractionInfoManager::UpdateInfo(const InteractableInfo& state, const Vec3& position) {
  _targetPosition = position;
  if (InteractInfo* widget = _infoText.Get()) widget->SetState(state);
}

void InteractionInfoManager::SetParent(Transform* parent) {
  if (Transform* widget = WidgetTransform()) widget->SetParent(parent, true);
}

void InteractionInfoManager::Update() {
  InteractInfo* widget = _infoText.Get();
  Transform* widgetTransform = WidgetTransform();
  if (!widget || !widgetTransform) return;
  const float dt = Time::DeltaTime();

  // Fade, by the visibility in force since the last frame.
  if (_processedActiveState && _alphaState < 1) _alphaState += dt * _alphaSpeed;
  else if (!_processedActiveState && _alphaState > 0) _alphaState -= dt * _alphaSpeed;
  // Trims the last step's overshoot. At speed 5 and a 0.02 s frame the alpha moves by 0.1, so a
  // full fade takes about 0.2 s.
  _alphaState = Math::Clamp01(_alphaState);
  UI::CanvasGroup* group = widget->Canvas();
  if (group) group->SetAlpha(_alphaState);

  // Showing takes effect at once; hiding only after the delay.
  if (_processedActiveState != _targetActiveState) {
    if (_targetActiveState) {
      _processedActiveState = true;
      _hideTimer = 0;
    } else {
      _hideTimer += dt;
      // With a delay of 0.1 s and 0.04 s frames the timer reads 0.04, 0.08, 0.12, so the third
      // frame hides. The fade-out starts one frame later, as the fade step has already run.
      if (_hideTimer > _hideDelay) {
        _processedActiveState = false;
        _hideTimer = 0;
      }
    }
  } else {
    _hideTimer = 0;  // a renewed request restarts the delay of the next hide
  }

  // Glide toward the target, in the parent's space when parented (a seated car).
  Transform* parent = widgetTransform->Parent();
  // Working in the car's space keeps the car's own motion out of the glide, so the prompt does not
  // trail behind while driving.
  const Vec3 goal = parent ? parent->InverseTransformPoint(_targetPosition) : _targetPosition;
  const Vec3 next = Math::SmoothDamp(widgetTransform->LocalPosition(), goal, _refVelocity, _smoothDampTime,
                                     std::numeric_limits<float>::infinity(), dt);
  // A nearly invisible prompt keeps its last scale.
  if ((group ? group->Alpha() : _alphaState) > 0.05f) {
    Transform* cam = CameraTransform();
    Transform* ui = widget->UI();
    if (cam && ui) {
      const float d = glm::distance(widgetTransform->Position(), cam->Position());
      // At 2 units the scale is 0.5; at 4 it reaches 1, so there is no jump at the limit.
      const float scale = d < 4.0f ? d * 0.25f : 1.0f;
      ui->SetLocalScale(Vec3(scale));
    }
  }
  widgetTransform->SetLocalPosition(next);
}

void InteractionInfoManager::SetController(FPSController* controller) { _controller = controller; }

}  // namespace Rustwind

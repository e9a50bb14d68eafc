#pragma once
// One of the player's arms, drawn as a single object stretched from the
// shoulder (this component's transform) to a target: the steering wheel while
// driving, or whatever the player is handling. The arm model is one unit long
// along its forward axis; it lives in world space so that it can be placed
// and stretched freely, up to the arm's reach: a target farther away (a part
// carried at arm's length and more) leaves the arm undrawn rather than
// stretched into a beam.

#include "engine/core/Engine.h"

namespace Rustwind {

class FPSController;

class Hand : public Engine::Component {
  RW_COMPONENT(Hand)
 public:
  // After the controller's late pitch of the camera, so the arm starts where the shoulder is drawn.
  static constexpr int kExecutionOrder = 200;

  // Shows the arm.
  void Show();
  // On foot the arm goes away; seated in a car it stays and takes its grip on the wheel again.
  void Hide();
  // Follows a transform.
  void SetTarget(Engine::Transform* target);
  // Reaches to a fixed world point (and stops following a transform).
  void SetTarget(const Engine::Vec3& worldPosition);

  Engine::Transform* Arm() const { return _hand.Get(); }
  bool IsShown() const;
  // Shown and its target within reach, so the arm's meshes are drawn.
  bool IsDrawn() const { return IsShown() && _drawn; }
  float Reach() const { return _reach; }
  float Thickness() const { return _scale; }
  Engine::Vec3 Target() const { return _target; }
  Engine::Transform* TargetTransform() const { return _targetT.Get(); }

  static void Reflect(Engine::FieldList<Hand>& f) {
    f.Add("_hand", &Hand::_hand);
    f.Add("_scale", &Hand::_scale);
    f.Add("_target", &Hand::_target);
    f.Add("_targetT", &Hand::_targetT);
    f.Add("_reach", &Hand::_reach);
  }

 protected:
  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;

 private:
  // Stretches the arm from the shoulder to the target.
  void Stretch();
  void SetDrawn(bool drawn);
  // This hand's grip on the wheel of the car the player sits in, or null on foot.
  Engine::Transform* SteeringGrip() const;

  Engine::Ref<Engine::Transform> _hand;  ///< the visible arm; first child if unset
  float _scale = 0.5f;                   ///< the arm's thickness (its x and y scale)
  Engine::Vec3 _target{0.0f};            ///< world point the arm reaches to
  Engine::Ref<Engine::Transform> _targetT;
  float _reach = 1.25f;  ///< longest shoulder-to-target span the arm is drawn at (m)
  bool _drawn = true;

  Engine::Ref<FPSController> _controller;
  bool _enabledOnce = false;
};

}  // namespace Rustwind

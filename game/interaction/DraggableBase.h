#pragma once
// Draggable interactables: parts that slide (lids, drawers) or turn (doors on
// hinges, levers) while the pointer is held on them.

#include "engine/core/Engine.h"
#include "game/interaction/IInteractable.h"

namespace Rustwind {

class DraggableBase : public InteractableComponent {
 public:
  InteractableType InteractType() const override { return InteractableType::Draggable; }
  Engine::Transform* PointTarget() const override { return _customTarget.Get(); }
  bool HasBody() const override { return false; }
  Engine::Rigidbody* GetBody() const override { return nullptr; }

  // Driven by the draggable handler with the pointer's movement of the frame.
  virtual void BeginDrag(Engine::Vec2 delta) = 0;
  virtual void OnDrag(Engine::Vec2 delta) = 0;
  virtual void EndDrag() = 0;

  template <class Owner>
  static void ReflectBase(Engine::FieldList<Owner>& f) {
    f.Add("_customTarget", &DraggableBase::_customTarget);
  }

 protected:
  void Awake() override;

  Engine::Ref<Engine::Transform> _customTarget;
};

// Slides along the world's vertical axis within offsets from its start.
class MoveDraggable : public DraggableBase {
  RW_COMPONENT(MoveDraggable)
 public:
  void BeginDrag(Engine::Vec2) override {}
  void OnDrag(Engine::Vec2 delta) override;
  void EndDrag() override {}
  Engine::Vec3 TargetPosition() const { return _target; }

  static void Reflect(Engine::FieldList<MoveDraggable>& f) {
    ReflectBase(f);
    f.Add("_offsetMax", &MoveDraggable::_offsetMax);
    f.Add("_offsetMin", &MoveDraggable::_offsetMin);
    f.Add("_smoothTime", &MoveDraggable::_smoothTime);
    f.Add("_deltaMultiplier", &MoveDraggable::_deltaMultiplier);
  }

 protected:
  void Awake() override;
  void Update() override;

 private:
  Engine::Vec3 _offsetMax{0.0f};
  Engine::Vec3 _offsetMin{0.0f};  ///< a positive distance below the start
  float _smoothTime = 0.2f;
  Engine::Vec3 _initPos{0.0f};
  Engine::Transform* _transform = nullptr;
  Engine::Vec3 _target{0.0f};
  Engine::Vec3 _velocity{0.0f};
  float _deltaMultiplier = 15;
};

// Turns about its own axes within angle limits; each drag starts again from
// the initial rotation.
class RotateDraggable : public DraggableBase {
  RW_COMPONENT(RotateDraggable)
 public:
  void BeginDrag(Engine::Vec2) override { _target = Engine::Math::Identity(); }
  void OnDrag(Engine::Vec2 delta) override;
  void EndDrag() override {}
  Engine::Quat TargetRotation() const { return _target; }

  // q with each axis's half-angle component limited to [minAngles, maxAngles] degrees.
  static Engine::Quat ClampRotation(const Engine::Quat& q, const Engine::Vec3& minAngles,
                                    const Engine::Vec3& maxAngles);

  static void Reflect(Engine::FieldList<RotateDraggable>& f) {
    ReflectBase(f);
    f.Add("_maxAngles", &RotateDraggable::_maxAngles);
    f.Add("_minAngles", &RotateDraggable::_minAngles);
    f.Add("_sens", &RotateDraggable::_sens);
    f.Add("_smoothRotateSpeed", &RotateDraggable::_smoothRotateSpeed);
  }

 protected:
  void Awake() override;
  void Update() override;

 private:
  Engine::Vec3 _maxAngles{0.0f};
  Engine::Vec3 _minAngles{0.0f};
  float _sens = 15;
  float _smoothRotateSpeed = 15;
  Engine::Quat _initRotation{1, 0, 0, 0};
  Engine::Transform* _transform = nullptr;
  Engine::Quat _target{1, 0, 0, 0};
};

}  // namespace Rustwind

#include "game/vehicle/CarCollision.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "game/vehicle/CarConditionsV2.h"
#include "game/vehicle/CarControllerV2.h"
#include "game/vehicle/CarPartBase.h"
#include "game/vehicle/CarPartsState.h"

namespace Rustwind {

using namespace Engine;

namespace {

constexpr float kKmhPerMs = 3.6f;

// A part lying about (or carried). One installed on another car is that car's
// body, and hitting it is hitting the car.
bool IsLoosePart(const GameObject* o) {
  const CarPartBase* part = o ? o->GetComponent<CarPartBase>() : nullptr;
  return part && !part->IsPlaced();
}

bool IsLoosePart(const Collision& collision) {
  const Collider* c = collision.collider.Get();
  return IsLoosePart(collision.Object()) || (c && IsLoosePart(c->GetGameObject()));
}

}  // namespace

void CarCollision::Reflect(FieldList<CarCollision>& f) {
  using C = CarCollision;
  f.Add("_controller", &C::_controller);
  f.Add("_condition", &C::_condition);
  f.Add("_partsState", &C::_partsState);
  f.Add("_minDamageVelocityDiff", &C::_minDamageVelocityDiff);
  f.Add("CollisionResetDelay", &C::CollisionResetDelay);
  f.Add("_destructMultiplier", &C::_destructMultiplier);
  f.Add("_engineOffVelocityKmh", &C::_engineOffVelocityKmh);
  f.Add("_engineOffChance", &C::_engineOffChance);
  f.Add("Velocity", &C::Velocity);
  f.Add("OtherVelocity", &C::OtherVelocity);
  f.Add("LastDifference", &C::LastDifference);
}

void CarCollision::Awake() {
  if (!_controller) _controller = GetComponent<CarControllerV2>();
  if (!_condition) _condition = GetComponent<CarConditionsV2>();
  if (!_partsState) _partsState = GetComponent<CarPartsState>();
  // The parts list may sit lower in the car's hierarchy; the controller found it.
  if (!_partsState)
    if (CarControllerV2* controller = _controller.Get()) _partsState = controller->Parts();
}

Rigidbody* CarCollision::Body() const {
  if (CarControllerV2* controller = _controller.Get())
    if (Rigidbody* body = controller->Body()) return body;
  return GetComponent<Rigidbody>();
}

void CarCollision::Update() {
  const Rigidbody* body = Body();
  _frameVelocity = body ? body->Velocity() : Vec3(0.0f);
  Velocity = glm::length(_frameVelocity) * kKmhPerMs;
  if (_isCollisionApplied) {
    _collisionResetTimer += Time::DeltaTime();
    if (_collisionResetTimer > CollisionResetDelay) _isCollisionApplied = false;
  }
}

void CarCollision::OnCollisionEnter(const Collision& collision) {
  // The other side's speed before the impact's step, as our own Velocity is:
  // read after the step, two cars that stopped each other head-on would look
  // like a car that hit a wall.
  float other = 0;
  if (collision.rigidbody) other = glm::length(_frameVelocity + collision.relativeVelocity) * kKmhPerMs;
  ApplyImpact(other, IsLoosePart(collision));
}

void CarCollision::ApplyImpact(float otherSpeedKmh, bool isLoosePart) {
  if (_isCollisionApplied) return;
  _isCollisionApplied = true;
  _collisionResetTimer = 0;
  if (isLoosePart) return;  // loose parts do no damage; the dead time still runs

  OtherVelocity = otherSpeedKmh;
  const float diff = std::abs(Velocity - otherSpeedKmh);  // a difference of speeds, not a relative velocity
  LastDifference = diff;
  if (diff < _minDamageVelocityDiff) return;

  const float r = Random::Value();
  if (diff > _engineOffVelocityKmh && r < _engineOffChance)
    if (CarConditionsV2* conditions = _condition.Get()) conditions->SetIsStarted(false);

  CarPartsState* state = _partsState.Get();
  if (!state) return;
  for (size_t i = 0; i < state->Parts().size();) {
    CarPartBase* part = state->Parts()[i].Get();
    if (!part) {
      ++i;
      continue;
    }
    const float r2 = Random::Value();
    const Rustwind::RemoveCondition& rule = part->RemoveCondition;
    const float breakChance = rule.BrokeChance * _destructMultiplier;
    if (diff >= rule.MinVelocityKmH && r2 <= breakChance) {
      Log::Info("{0} {1}({2}*{3})", r2, breakChance, rule.BrokeChance, _destructMultiplier);
      const size_t before = state->Parts().size();
      part->Free();
      // Freeing takes the part off the list and the next one moves up to this
      // index; a part that stayed listed is passed, or it would be drawn forever.
      if (state->Parts().size() < before) continue;
    }
    ++i;
  }
}

}  // namespace Rustwind

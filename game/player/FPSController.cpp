/*
 * Moves, turns, kills, saves and restores the player. HandleInput only stores the input; Update
 * then spends the jump and look and checks for death, FixedUpdate probes the ground and drives the
 * body, and LateUpdate tilts the camera and asks for a save after enough movement. _yaw and _pitch
 * are the source of the view: the body's rotation is rebuilt from _yaw in each live physics step,
 * so a rotation set elsewhere does not last. _isDead halts the physics and camera steps until
 * Revive clears it. GetData and SetData carry the same state to and from the save data.
 */
#include "game/player/FPSController.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Physics.h"
#include "game/input/PlayerInput.h"
#include "game/persistence/PoseText.h"
#include "game/platform/AnalyticsIntegration.h"
#include "game/platform/PlatformIntegration.h"
#include "game/player/Hand.h"
#include "game/vehicle/CarControllerV2.h"
#include "game/vehicle/CarInteractable.h"
#include "game/vehicle/CarManager.h"

namespace Rustwind {

using namespace Engine;
using YG::UsableRotation;
using YG::VecText;

void FPSController::Reflect(FieldList<FPSController>& f) {
  f.Add("_groundMask", &FPSController::_groundMask);
  f.Add("_jumpHeight", &FPSController::_jumpHeight);
  f.Add("_entityHeight", &FPSController::_entityHeight);
  f.Add("_speed", &FPSController::_speed);
  f.Add("_sprintMultiplier", &FPSController::_sprintMultiplier);
  f.Add("_sensitivity", &FPSController::_sensitivity);
  f.Add("_minPitch", &FPSController::_minPitch);
  f.Add("_maxPitch", &FPSController::_maxPitch);
  f.Add("_airMultiplier", &FPSController::_airMultiplier);
  f.Add("_airDrag", &FPSController::_airDrag);
  f.Add("_groundDrag", &FPSController::_groundDrag);
  f.Add("_handL", &FPSController::_handL);
  f.Add("_handR", &FPSController::_handR);
  f.Add("Ammo", &FPSController::Ammo);
}

void FPSController::SetHands(Hand* left, Hand* right) {
  _handL = left;
  _handR = right;
}

void FPSController::Awake() {
  _transform = GetTransform();
  _body = GetComponent<Rigidbody>();
  _collider = GetComponent<Engine::Collider>();
  _camera = GetComponentInChildren<Engine::Camera>();
  // The view starts where the scene turned the player; the look then turns it on.
  _yaw = Math::EulerAngles(_transform->Rotation()).y;
  if (IPlatformLayer* layer = PlatformIntegration::Current()) {
    _platform = PlatformLayerRef(layer);
    // Each of these re-reads the stored sensitivity as it is, without clamping.
    _loadToken = layer->OnLoadData.Add([this](const YG::SavesYG&) { ReadSensitivity(); });
    _firstToken = layer->OnFirstData.Add([this] { ReadSensitivity(); });
    _initToken = layer->OnInitializeEvent.Add([this] { ReadSensitivity(); });
  }
}

// Only the first enable reads and clamps the stored sensitivity; later ones keep the value in use.
void FPSController::OnEnable() {
  if (_sensitivityRead) return;
  _sensitivityRead = true;
  ReadSensitivity();
  _sensitivity = Math::Clamp(_sensitivity, kMinSensitivity, kMaxSensitivity);
}

// The handlers capture this, so they must be removed before the component goes. PlatformLayerRef
// gives null if the layer was replaced meanwhile, and its tokens are then simply dropped.
void FPSController::OnDestroy() {
  // The platform layer outlives the scene.
  if (IPlatformLayer* layer = _platform.Get()) {
    layer->OnLoadData.Remove(_loadToken);
    layer->OnFirstData.Remove(_firstToken);
    layer->OnInitializeEvent.Remove(_initToken);
  }
  _platform.Reset();
}

// Without a layer the current sensitivity stays.
void FPSController::ReadSensitivity() {
  if (IPlatformLayer* layer = PlatformIntegration::Current()) _sensitivity = layer->GetSaveData().Sensitivity;
}

void FPSController::SetSensitivity(float value) {
  _sensitivity = value;
  if (IPlatformLayer* layer = PlatformIntegration::Current()) {
    // Edits a copy and hands the whole of it back, so the other saved fields keep their values.
    // SetSaveData has to come before SaveProgress, which saves the layer's live data.
    YG::SavesYG data = layer->GetSaveData();
    data.Sensitivity = value;
    layer->SetSaveData(data);
    layer->SaveProgress();
  }
}

void FPSController::HandleInput(InputState inputState) {
  _moveInput = IsInCar ? Vec2(0) : inputState.Move;
  _lookInput = inputState.Look * _sensitivity;
  // The jump is only ever set here, never cleared, so a later call without a jump cannot wipe out
  // a press that Update has not handled yet.
  if (inputState.JumpInvoke && !IsInCar) _invokeJump = true;
  _isSprinting = inputState.Sprint;
}

void FPSController::Update() {
  if (_isDead && _deathHappened) return;
  if (_invokeJump && _isGrounded) {
    // Cleared at once because GroundCheck runs only in FixedUpdate: several frames may pass before
    // it, and a second press would otherwise jump again.
    _isGrounded = false;
    if (Rigidbody* body = _body.Get()) {
      Vec3 v = body->Velocity();
      // Launch speed that just reaches _jumpHeight, from v² = 2gh: with gravity -9.81 and a height
      // of 1 it is about 4.43. The max keeps a negative product from making the root NaN.
      // Horizontal velocity is left alone.
      v.y = std::sqrt(std::max(0.0f, -2.0f * Physics::Gravity().y * _jumpHeight));
      body->SetVelocity(v);
    }
  }
  // Look input is a per-frame delta, not scaled by the frame time.
  _pitch = Math::Clamp(_pitch - _lookInput.y, _minPitch, _maxPitch);
  _yaw += _lookInput.x;
  _invokeJump = false;  // a jump pressed in the air is lost
  ApplyDeathRule();
}

// Runs its body once per death: _isDead is set before the event and the hook, so a nested call
// returns at the first line. Food below 0.1 at that moment makes hunger the cause, whatever took
// the last health.
void FPSController::ApplyDeathRule() {
  if (_isDead || _health > kDeathHealth) return;
  _isDead = true;
  _gameOverType = _food < 0.1f ? GameOverType::Food : GameOverType::Killed;
  Log::Info("Death!");
  if (AnalyticsIntegration* analytics = AnalyticsIntegration::Instance())
    analytics->SendEvent(_gameOverType == GameOverType::Killed ? "death_low_health" : "death_low_food");
  if (ShowGameOverHook) ShowGameOverHook(_gameOverType);
  _deathHappened = true;
}

void FPSController::FixedUpdate() {
  if (_isDead) return;
  // Must come first: both the drag and Move depend on the fresh _isGrounded.
  GroundCheck();
  if (Rigidbody* body = _body.Get()) body->SetDrag(_isGrounded ? _groundDrag : _airDrag);

  Transform* pivot = _cameraTargetPivot.Get();
  // In a car the yaw is applied on top of the pivot's rotation, so the view turns with the car and
  // the look is relative to it. Without a pivot the yaw is a world angle.
  if (IsInCar && pivot) _transform->SetRotation(pivot->Rotation() * Math::AngleAxis(_yaw, Math::kUp));
  else _transform->SetRotation(Math::AngleAxis(_yaw, Math::kUp));

  Move();
}

void FPSController::GroundCheck() {
  // The ray starts inside the player's own body, and a cast from inside can
  // report that body at distance 0 (near the apex of a jump), which would let
  // the player jump again in mid-air. Own colliders never count as ground,
  // whichever layers the mask takes in.
  _groundHitInfo = RaycastHit{};
  _isGrounded = false;
  // The ray reaches half of _entityHeight below the position: 1 unit for a height of 2. It ends at
  // the player's feet only if the position is the middle of the body.
  for (RaycastHit& hit : Physics::RaycastAll(_transform->Position(), -Math::kUp, _entityHeight * 0.5f, _groundMask)) {
    if (IsOwnCollider(hit.collider.Get())) continue;
    _groundHitInfo = hit;
    _isGrounded = true;
    return;
  }
}

bool FPSController::IsOwnCollider(const Engine::Collider* collider) const {
  if (!collider) return false;
  Rigidbody* body = _body.Get();
  if (body && collider->AttachedRigidbody() == body) return true;
  // Catches colliders below the player in the hierarchy that are not attached to his body.
  return collider->GetTransform()->IsChildOf(_transform);
}

void FPSController::Move() {
  Rigidbody* body = _body.Get();
  if (!body) return;
  // Not normalised: a longer stick vector moves faster.
  const Vec3 direction = _transform->Forward() * _moveInput.y + _transform->Right() * _moveInput.x;
  float speed = _speed;
  if (!_isGrounded) speed *= _airMultiplier;
  // Air and sprint factors multiply, so both apply to a sprinting player in mid-air.
  if (_isSprinting && _stamina > kSprintStamina) speed *= _sprintMultiplier;
  if (glm::length(direction) <= 0.1f) return;  // no input: drag alone slows the body
  const Vec3 v = body->Velocity();
  // VelocityChange ignores mass, and adding the target minus the current velocity lands exactly on
  // the target: at 2 with a target of 5 it adds 3. The zero y leaves jumps and falls to gravity.
  body->AddForce(Vec3(direction.x * speed - v.x, 0, direction.z * speed - v.z), ForceMode::VelocityChange);
}

void FPSController::LateUpdate() {
  if (_isDead) return;
  // Pitch goes on the camera alone, so looking up or down never tilts the body or its movement
  // direction.
  if (Engine::Camera* camera = _camera.Get()) camera->GetTransform()->SetLocalRotation(Math::Euler(_pitch, 0, 0));
  const Vec3 position = _transform->Position();
  if (glm::distance(position, _position) > kSaveDistance) {
    // Moved before the hook, so the next save is measured from here. Small steps add up, as the
    // distance is taken from the last save point and not from the last frame.
    _position = position;
    if (InvokeSaveHook) InvokeSaveHook();
  }
}

// Null means leaving the car. The event comes last so that its handlers find the new car and pivot
// in place. IsInCar is not written here.
void FPSController::SetCar(CarControllerV2* controller) {
  _car = controller;
  _cameraTargetPivot = controller ? controller->CameraTargetPivot() : nullptr;
  OnCarStateChanged.Invoke(controller != nullptr);
}

void FPSController::AddIgnore(const std::vector<Engine::Collider*>& colliders) {
  for (Engine::Collider* c : colliders) {
    if (!c) continue;
    if (Engine::Collider* own = _collider.Get()) Physics::IgnoreCollision(own, c, true);
    // Remembered so that ClearIgnore can restore the collisions without being given the list
    // again.
    _ignored.emplace_back(c);
  }
}

void FPSController::RemoveIgnore(const std::vector<Engine::Collider*>& colliders) {
  for (Engine::Collider* c : colliders) {
    if (!c) continue;
    if (Engine::Collider* own = _collider.Get()) Physics::IgnoreCollision(own, c, false);
    auto it =
        std::find_if(_ignored.begin(), _ignored.end(), [c](const Ref<Engine::Collider>& r) { return r.Get() == c; });
    if (it != _ignored.end()) _ignored.erase(it);
  }
}

void FPSController::ClearIgnore() {
  if (Engine::Collider* own = _collider.Get())
    for (const auto& r : _ignored)
      if (Engine::Collider* c = r.Get()) Physics::IgnoreCollision(own, c, false);
  _ignored.clear();
}

void FPSController::SetHealth(float value) { WriteHealth(_health, value, kKillThreshold); }

// Both death flags are cleared and the stats refilled together: if health stayed at or below
// kDeathHealth, the next Update would apply the death rule again.
void FPSController::Revive() {
  _isDead = false;
  _deathHappened = false;
  _health = 100;
  _stamina = 100;
  _food = 100;
}

YG::PlayerData FPSController::GetData() {
  YG::PlayerData data;
  data.ObjectData.Position = _transform->Position();
  data.ObjectData.Rotation = _transform->Rotation();
  data.Yaw = _yaw;
  data.Pitch = _pitch;
  data.Stamina = _stamina;
  data.Food = _food;
  data.Health = _health;
  // On foot the id stays empty, which SetData takes as nothing to sit in.
  if (CarControllerV2* car = _car.Get()) data.VehicleId = car->UniqueId();
  data.IsInCar = IsInCar;
  return data;
}

// Restores the pose first, then the stats, then the seat. Every early return below therefore
// leaves a player with his saved position and stats, only not seated by this call.
void FPSController::SetData(const YG::PlayerData& data) {
  const Quat rotation = UsableRotation(data.ObjectData.Rotation);
  Log::Info("[SetData] Enter: savedPos=" + VecText(data.ObjectData.Position) +
            " savedRot=" + VecText(Math::EulerAngles(rotation)) + " IsInCar=" + (data.IsInCar ? "True" : "False") +
            " VehicleId=" + data.VehicleId);
  _transform->SetPositionAndRotation(data.ObjectData.Position, rotation);
  Log::Info("[SetData] Teleported to " + VecText(_transform->Position()));

  // Restored separately from the rotation, since FixedUpdate would otherwise turn the body back to
  // the old yaw.
  _yaw = data.Yaw;
  _pitch = data.Pitch;
  _food = data.Food;
  SetHealth(data.Health);  // through the setter: a low saved health raises its events
  _stamina = data.Stamina;

  if (!data.IsInCar || data.VehicleId.empty()) return;
  const std::string& id = data.VehicleId;
  Log::Info("[SetData] Attempting to seat into vehicle " + id);
  CarManager* manager = CarManager::Instance();
  CarControllerV2* car = manager ? manager->GetById(id) : nullptr;
  if (!car) {
    Log::Error("[SetData] Vehicle " + id + " not found");
    return;
  }
  Log::Info("[SetData] Found vehicle " + car->UniqueId() + " at pos " + VecText(car->GetTransform()->Position()));
  CarInteractable* seat = car->GetGameObject()->GetComponentInChildren<CarInteractable>();
  PlayerInput* input = PlayerInput::Instance();
  if (!seat || !input) {
    // Seating with no seat would quietly leave the player on foot; say so instead.
    Log::Error("[SetData] Vehicle " + id + " has no seat to take");
    return;
  }
  // Seating goes through PlayerInput; this method does not call SetCar itself.
  input->SetSeat(seat);
  Log::Info("[SetData] Seated into vehicle " + id);
}

}  // namespace Rustwind

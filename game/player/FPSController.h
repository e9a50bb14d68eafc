#pragma once
// The player's body: walking, sprinting, jumping and looking from the input
// record, the ground check, following the car while seated, the vitals and the
// death rule, and its own save record.

#include <functional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/core/SceneSingleton.h"
#include "game/input/InputState.h"
#include "game/persistence/ISaveObject.h"
#include "game/persistence/SavesYG.h"
#include "game/platform/IPlatformLayer.h"
#include "game/player/GameOverType.h"
#include "game/player/IHealth.h"

namespace Rustwind {

class CarControllerV2;
class Hand;

class FPSController : public SceneSingleton<FPSController>,
                      public IInputProcess,
                      public IHealth,
                      public ISaveObject<YG::PlayerData> {
  RW_COMPONENT(FPSController)
 public:
  static constexpr float kKillThreshold = 0.01f;  ///< a damaging write at or below it raises OnKill
  static constexpr float kDeathHealth = 0.1f;     ///< at or below it the player dies
  static constexpr float kSprintStamina = 0.5f;   ///< sprinting needs more stamina than this
  static constexpr float kSaveDistance = 0.2f;    ///< movement (m) that asks for a save
  static constexpr float kMinSensitivity = 0.1f;
  static constexpr float kMaxSensitivity = 5.0f;

  // Brings the session saver's next save forward; set by the saver, empty until it exists.
  static inline std::function<void()> InvokeSaveHook;
  // Shows the game-over screen; set by that screen, empty until it exists.
  static inline std::function<void(GameOverType)> ShowGameOverHook;

  // True when the player now has a car.
  Engine::Event<bool> OnCarStateChanged;

  int32_t Ammo = 0;      ///< loose cartridges outside any magazine
  bool IsInCar = false;  ///< written by the input router when seating and freeing

  void HandleInput(InputState inputState) override;
  void SetCar(CarControllerV2* controller);
  void AddIgnore(const std::vector<Engine::Collider*>& colliders);
  void RemoveIgnore(const std::vector<Engine::Collider*>& colliders);
  void ClearIgnore();
  YG::PlayerData GetData() override;
  void SetData(const YG::PlayerData& data) override;
  void Revive();

  float BaseSpeed() const { return _speed; }
  float MaxSpeed() const { return _speed * _sprintMultiplier; }
  Hand* HandL() const { return _handL.Get(); }
  Hand* HandR() const { return _handR.Get(); }
  Engine::Rigidbody* Body() const { return _body.Get(); }
  bool IsGrounded() const { return _isGrounded; }
  const Engine::RaycastHit& GroundHit() const { return _groundHitInfo; }
  Engine::Camera* Camera() const { return _camera.Get(); }
  bool IsSprinting() const { return _isSprinting; }
  Engine::Collider* Collider() const { return _collider.Get(); }
  float Sensitivity() const { return _sensitivity; }
  // Also stores the value in the save file.
  void SetSensitivity(float value);
  CarControllerV2* Car() const { return _car.Get(); }
  float Health() const override { return _health; }
  void SetHealth(float value) override;
  float Stamina() const { return _stamina; }
  void SetStamina(float value) { _stamina = value; }
  float Food() const { return _food; }
  void SetFood(float value) { _food = value; }
  float Yaw() const { return _yaw; }
  float Pitch() const { return _pitch; }
  bool IsDead() const { return _isDead; }
  GameOverType DeathType() const { return _gameOverType; }
  const std::vector<Engine::Ref<Engine::Collider>>& Ignored() const { return _ignored; }

  // Settings, for content built in code.
  void SetGroundMask(uint32_t mask) { _groundMask = mask; }
  void SetEntityHeight(float h) { _entityHeight = h; }
  void SetHands(Hand* left, Hand* right);

  static void Reflect(Engine::FieldList<FPSController>& f);

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void ReadSensitivity();
  void ApplyDeathRule();
  void GroundCheck();
  // A collider of the player's own body or hierarchy.
  bool IsOwnCollider(const Engine::Collider* collider) const;
  void Move();

  uint32_t _groundMask = Engine::Layers::kDefaultRaycastLayers;
  float _jumpHeight = 2;    ///< apex of a jump (m)
  float _entityHeight = 2;  ///< body height (m); the ground ray is half of it
  float _speed = 5;         ///< walking speed (m/s)
  float _sprintMultiplier = 1.5f;
  float _sensitivity = 1;
  float _minPitch = -89;  ///< looking up (degrees)
  float _maxPitch = 75;   ///< looking down (degrees)
  float _airMultiplier = 0.5f;
  float _airDrag = 0.1f;
  float _groundDrag = 1;
  Engine::Ref<Hand> _handL;
  Engine::Ref<Hand> _handR;

  Engine::Ref<Engine::Collider> _collider;
  Engine::Ref<Engine::Rigidbody> _body;
  Engine::Ref<Engine::Camera> _camera;
  Engine::Transform* _transform = nullptr;
  bool _isGrounded = false;
  Engine::RaycastHit _groundHitInfo;
  bool _isSprinting = false;
  Engine::Vec2 _moveInput{0, 0};
  Engine::Vec2 _lookInput{0, 0};
  bool _invokeJump = false;
  Engine::Ref<Engine::Transform> _cameraTargetPivot;
  float _pitch = 0;
  float _yaw = 0;
  Engine::Ref<CarControllerV2> _car;
  bool _isDead = false;
  bool _deathHappened = false;
  GameOverType _gameOverType = GameOverType::Food;
  std::vector<Engine::Ref<Engine::Collider>> _ignored;
  Engine::Vec3 _position{0.0f};
  float _health = 100;
  float _stamina = 100;
  float _food = 100;

  bool _sensitivityRead = false;
  PlatformLayerRef _platform;
  Engine::EventToken _loadToken = 0, _firstToken = 0, _initToken = 0;
};

}  // namespace Rustwind

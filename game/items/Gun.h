#pragma once
// A firearm: a magazine and a reserve of cartridges, an automatic reload when
// the magazine runs dry, a 20 m hit ray that hurts enemies, the shot sound and
// the muzzle flash. The ray leaves the muzzle along the gun's forward, which
// the hand keeps on the view: no spread and no recoil on the aim. The kick is
// only drawn, on the gun's model, which the muzzle point is not part of.

#include <cstdint>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/ParticleEffect.h"
#include "game/items/Item.h"
#include "game/items/Weapon.h"
#include "game/items/WeaponMuzzle.h"

namespace Rustwind {

class AmmoDisplay;

// What the head-up display shows of the gun in hand.
struct WeaponPanelData {
  std::string NameKey;       ///< localisation key of the gun's display name (its item's ID)
  int32_t MagazineAmmo = 0;  ///< cartridges in the magazine
  int32_t MagazineSize = 0;
  int32_t Ammo = 0;  ///< reserve outside the magazine
  bool IsReloading = false;
};

class Gun : public Weapon {
  RW_COMPONENT(Gun)
 public:
  static constexpr float kRange = 20.0f;  ///< length of the hit ray (m)

  int32_t Ammo = 0;          ///< reserve cartridges carried in the gun, outside the magazine
  int32_t MagazineAmmo = 0;  ///< cartridges in the magazine
  int32_t MagazineSize = 9;

  bool CanFire() const override;
  void Fire() override;
  void Step(float dt) override;
  void OnEquip() override;
  void OnDequip() override;
  void UpdateDisplay();

  Engine::Transform* BulletPos() const { return _bulletPos.Get(); }
  bool IsReloading() const { return _isReloading; }
  Item* GetItem() const { return _item.Get(); }
  WeaponPanelData PanelData() const;

  static void Reflect(Engine::FieldList<Gun>& f) {
    f.Add("_fireDelay", &Gun::_fireDelay);
    f.Add("FireTimer", &Gun::FireTimer);
    f.Add("_baseDamage", &Gun::_baseDamage);
    f.Add("_bulletPos", &Gun::_bulletPos);
    f.Add("_gunSource", &Gun::_gunSource);
    f.Add("_minVolume", &Gun::_minVolume);
    f.Add("_maxVolume", &Gun::_maxVolume);
    f.Add("_reloadDelay", &Gun::_reloadDelay);
    f.Add("_isReloading", &Gun::_isReloading);
    f.Add("_muzzle", &Gun::_muzzle);
    f.Add("_mask", &Gun::_mask);
    f.Add("_item", &Gun::_item);
    f.Add("Ammo", &Gun::Ammo);
    f.Add("MagazineAmmo", &Gun::MagazineAmmo);
    f.Add("MagazineSize", &Gun::MagazineSize);
    f.Add("_isAutomatic", &Gun::_isAutomatic);
    f.Add("_hitEffect", &Gun::_hitEffect);
    f.Add("_model", &Gun::_model);
    f.Add("_kickDistance", &Gun::_kickDistance);
    f.Add("_kickAngle", &Gun::_kickAngle);
    f.Add("_kickReturn", &Gun::_kickReturn);
  }

 protected:
  void Awake() override;
  void OnDisable() override;

 private:
  void PlayShot();
  void PlayHit(const Engine::RaycastHit& hit);
  void ApplyKick();
  Engine::Routine ReloadRoutine();

  Engine::Ref<Engine::Transform> _bulletPos;
  Engine::Ref<Engine::AudioSource> _gunSource;
  float _minVolume = 0.3f;
  float _maxVolume = 0.6f;
  float _reloadDelay = 0.1f;  ///< seconds a reload takes (scaled time)
  bool _isReloading = false;
  WeaponMuzzle _muzzle;
  int32_t _mask = static_cast<int32_t>(Engine::Layers::kDefaultRaycastLayers);  ///< layers the hit ray sees
  Engine::Ref<Item> _item;
  Engine::Ref<AmmoDisplay> _display;
  bool _isAutomatic = false;  ///< kept for content; fire repeats only as the input's fire flag does

  // Looks only: the burst where a shot lands and the kick of the drawn model.
  Engine::Ref<Engine::ParticleEffect> _hitEffect;
  Engine::Ref<Engine::Transform> _model;
  float _kickDistance = 0.04f;  ///< how far the model jumps back on a shot (m)
  float _kickAngle = 6.0f;      ///< how far its muzzle rises (degrees)
  float _kickReturn = 0.12f;    ///< seconds to settle back
  float _kick = 0;              ///< 1 right after a shot, 0 at rest
  Engine::Vec3 _modelRestPosition{0.0f};
  Engine::Quat _modelRestRotation = Engine::Math::Identity();
};

}  // namespace Rustwind

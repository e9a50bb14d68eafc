#include "game/items/Gun.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/items/AmmoDisplay.h"
#include "game/items/Enemy.h"
#include "game/items/Item.h"
#include "game/player/FPSController.h"

namespace Rustwind {

using namespace Engine;

void Gun::Awake() {
  if (!_gunSource) _gunSource = GetComponent<AudioSource>();
  if (!_item) _item = GetComponent<Item>();
  if (!_bulletPos) Log::Warning("[Gun] {} has no _bulletPos; it shoots from its own origin", GetGameObject()->Name());
  if (Light* light = _muzzle.Light.Get()) light->SetEnabled(false);
  if (Transform* model = _model.Get()) {
    _modelRestPosition = model->LocalPosition();
    _modelRestRotation = model->LocalRotation();
  }
}

void Gun::OnDisable() {
  // Deactivating the object ends the reload routine; without this the gun
  // would wait for it forever and never reload again.
  if (!GetGameObject()->ActiveInHierarchy()) _isReloading = false;
}

bool Gun::CanFire() const {
  const Item* item = _item.Get();
  return FireTimer <= 0 && MagazineAmmo > 0 && item && item->IsEquipped();
}

void Gun::Fire() {
  MagazineAmmo -= 1;
  Transform* origin = _bulletPos ? _bulletPos.Get() : GetTransform();
  // Triggers (interaction boxes, the gun's own colliders while in hand) are
  // looked through, and so is the one holding the gun.
  const std::vector<RaycastHit> hits =
      Physics::RaycastAll(origin->Position(), GetTransform()->Forward(), kRange, static_cast<uint32_t>(_mask),
                          QueryTriggerInteraction::Ignore);
  const RaycastHit* hit = nullptr;
  for (const RaycastHit& candidate : hits) {
    const Collider* collider = candidate.collider.Get();
    if (!collider) continue;
    if (_item && collider->GetComponentInParent<Item>(true) == _item.Get()) continue;
    if (collider->GetComponentInParent<FPSController>(true)) continue;
    hit = &candidate;
    break;
  }
  PlayShot();
  if (hit) {
    PlayHit(*hit);
    if (Enemy* enemy = hit->collider->GetComponentInParent<Enemy>(); enemy && !enemy->IsKilled())
      enemy->SetHealth(enemy->Health() - _baseDamage);
  }
  UpdateDisplay();
  FireTimer = _fireDelay;
}

void Gun::PlayShot() {
  if (AudioSource* source = _gunSource.Get()) {
    source->SetVolume(Random::Range(_minVolume, _maxVolume));
    source->Play();
  }
  if (Light* light = _muzzle.Light.Get()) light->SetEnabled(true);
  if (ParticleEffect* effect = _muzzle.Effect.Get()) effect->Play();
  _kick = 1;
}

void Gun::PlayHit(const RaycastHit& hit) {
  ParticleEffect* effect = _hitEffect.Get();
  if (!effect) return;
  // Sparks fly back off the surface, a finger's width in front of it.
  effect->GetTransform()->SetPositionAndRotation(hit.point + hit.normal * 0.02f, Math::LookRotation(hit.normal));
  effect->Play();
}

void Gun::Step(float dt) {
  Weapon::Step(dt);
  if (FireTimer <= 0)
    if (Light* light = _muzzle.Light.Get(); light && light->Enabled()) light->SetEnabled(false);
  if (!_isReloading && MagazineAmmo <= 0 && Ammo > 0) {
    _isReloading = true;
    StartRoutine(ReloadRoutine());
  }
  if (_kick > 0) {
    _kick = _kickReturn > 0 ? std::max(0.0f, _kick - dt / _kickReturn) : 0.0f;
    ApplyKick();
  }
}

void Gun::ApplyKick() {
  Transform* model = _model.Get();
  if (!model) return;
  const float k = _kick * _kick;  // snaps back fast, settles gently
  model->SetLocalPosition(_modelRestPosition + _modelRestRotation * Vec3(0, 0, -_kickDistance * k));
  model->SetLocalRotation(_modelRestRotation * Math::Euler(-_kickAngle * k, 0, 0));
}

Routine Gun::ReloadRoutine() {
  float timer = 0;
  while (timer < _reloadDelay) {
    co_await NextFrame{};
    timer += Time::DeltaTime();
  }
  const int32_t n = std::clamp(Ammo, 0, std::max(MagazineSize, 0));
  Ammo -= n;
  MagazineAmmo += n;
  UpdateDisplay();
  _isReloading = false;
}

void Gun::OnEquip() {
  if (FPSController* player = FPSController::Instance()) {
    Ammo += player->Ammo;
    player->Ammo = 0;
  }
  _display = AmmoDisplay::Instance();
  if (AmmoDisplay* display = _display.Get()) {
    display->SetSource(this);
    display->Show();
  }
  UpdateDisplay();
}

void Gun::OnDequip() {
  if (AmmoDisplay* display = _display.Get()) {
    display->Hide();
    if (display->Source() == this) display->SetSource(nullptr);
  }
}

void Gun::UpdateDisplay() {
  // Only the gun in hand writes the label: a dropped gun that reloads or
  // collects a box must not overwrite the counts of the one held.
  AmmoDisplay* display = _display.Get();
  if (display && display->Source() == this) display->UpdateUI(MagazineAmmo, Ammo);
}

WeaponPanelData Gun::PanelData() const {
  const Item* item = _item.Get();
  return {.NameKey = item ? item->ID : std::string(),
          .MagazineAmmo = MagazineAmmo,
          .MagazineSize = MagazineSize,
          .Ammo = Ammo,
          .IsReloading = _isReloading};
}

}  // namespace Rustwind

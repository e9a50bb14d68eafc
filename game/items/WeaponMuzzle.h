#pragma once
// The flash at a gun's muzzle: a light switched on for one fire delay and a
// particle burst.

#include "engine/core/Engine.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleEffect.h"

namespace Rustwind {

struct WeaponMuzzle {
  Engine::Ref<Engine::Light> Light;
  Engine::Ref<Engine::ParticleEffect> Effect;

  static void Reflect(Engine::FieldList<WeaponMuzzle>& f) {
    f.Add("Light", &WeaponMuzzle::Light);
    f.Add("Effect", &WeaponMuzzle::Effect);
  }
};

}  // namespace Rustwind

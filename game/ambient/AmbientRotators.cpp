#include "game/ambient/AirConFanRotate.h"
#include "game/ambient/CRotationUtility.h"
#include "game/ambient/WindTurbineRotate.h"

#include <cstdint>

using namespace Engine;

void AirConFanRotate::Update() { GetTransform()->Rotate(Vec3(0, 0, speed)); }

void WindTurbineRotate::Update() { GetTransform()->Rotate(Vec3(speed, 0, 0)); }

namespace Rustwind {

namespace {

// Decoration draws from a stream of its own: a spinning sign must not shift the
// game's seeded sequence (which loot lies where, which segments come).
float DecorationRange(float min, float max) {
  static uint64_t state = 0x9E3779B97F4A7C15ull;
  state += 0x9E3779B97F4A7C15ull;  // splitmix64
  uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  const float unit = static_cast<float>(z >> 40) / static_cast<float>((1u << 24) - 1);  // [0, 1], both ends
  return min + (max - min) * unit;
}

}  // namespace

void CRotationUtility::Awake() {
  // One draw per copy, so a row of the same prop does not turn in lockstep.
  RotationSpeed *= DecorationRange(_randomMultiplierMin, _randomMultiplierMax);
}

void CRotationUtility::Update() { GetTransform()->Rotate(RotationSpeed * Time::DeltaTime()); }

}  // namespace Rustwind

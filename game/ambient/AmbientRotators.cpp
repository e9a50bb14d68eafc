#include "game/ambient/AirConFanRotate.h"
#include "game/ambient/CRotationUtility.h"
#include "game/ambient/WindTurbineRotate.h"

using namespace Engine;

void AirConFanRotate::Update() { GetTransform()->Rotate(Vec3(0, 0, speed)); }

void WindTurbineRotate::Update() { GetTransform()->Rotate(Vec3(speed, 0, 0)); }

namespace Rustwind {

void CRotationUtility::Awake() {
  // One draw per copy, so a row of the same prop does not turn in lockstep.
  RotationSpeed *= Random::Range(_randomMultiplierMin, _randomMultiplierMax);
}

void CRotationUtility::Update() { GetTransform()->Rotate(RotationSpeed * Time::DeltaTime()); }

}  // namespace Rustwind

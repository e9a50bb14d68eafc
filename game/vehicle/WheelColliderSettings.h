/*
 * Plain tuning values that start at zero, two factories that supply a front or rear set, and a
 * field list that names each value for reflection. The factories fill the struct by position, so
 * the order of the fields is part of how they work.
 */
#pragma once
// One axle's wheel tuning, copied onto its wheel colliders when the car validates.

#include "engine/core/Engine.h"

namespace Rustwind {

struct WheelColliderSettings {
  float Mass = 0;  ///< (kg)
  float WheelDampingRate = 0;
  float SuspensionDistance = 0;  ///< (m)
  float Spring = 0;              ///< (N/m)
  float Damper = 0;              ///< (N·s/m)
  float TargetPosition = 0;      ///< 0 fully extended … 1 fully compressed
  // Forward friction curve.
  float FExtremumSlip = 0;
  float FExtremumValue = 0;
  float FAsymptoteSlip = 0;
  float FAsymptoteValue = 0;
  float FStiffness = 0;
  // Sideways friction curve.
  float SExtremumSlip = 0;
  float SExtremumValue = 0;
  float SAsymptoteSlip = 0;
  float SAsymptoteValue = 0;
  float SStiffness = 0;

  // The stock tuning of each axle.
  static WheelColliderSettings DefaultFront() {
    // Values follow declaration order: 35000 lands in Spring, 4500 in Damper, 1.6 in FStiffness
    // and 1.4 in SStiffness. Inserting or moving a field shifts the later numbers without a
    // compile error, as every field is a float.
    return {20, 1, 0.2f, 35000, 4500, 0.5f, 0.4f, 1.2f, 0.8f, 0.85f, 1.6f, 0.35f, 1.15f, 0.7f, 0.8f, 1.4f};
  }
  static WheelColliderSettings DefaultRear() {
    return {25, 1, 0.2f, 40000, 5000, 0.5f, 0.45f, 1.25f, 0.85f, 0.9f, 1.7f, 0.4f, 1.2f, 0.75f, 0.85f, 1.5f};
  }

  static void Reflect(Engine::FieldList<WheelColliderSettings>& f) {
    using S = WheelColliderSettings;
    // Names are tied to members by pointer, so this list does not depend on declaration order.
    f.Add("Mass", &S::Mass);
    f.Add("WheelDampingRate", &S::WheelDampingRate);
    f.Add("SuspensionDistance", &S::SuspensionDistance);
    f.Add("Spring", &S::Spring);
    f.Add("Damper", &S::Damper);
    f.Add("TargetPosition", &S::TargetPosition);
    f.Add("FExtremumSlip", &S::FExtremumSlip);
    f.Add("FExtremumValue", &S::FExtremumValue);
    f.Add("FAsymptoteSlip", &S::FAsymptoteSlip);
    f.Add("FAsymptoteValue", &S::FAsymptoteValue);
    f.Add("FStiffness", &S::FStiffness);
    f.Add("SExtremumSlip", &S::SExtremumSlip);
    f.Add("SExtremumValue", &S::SExtremumValue);
    f.Add("SAsymptoteSlip", &S::SAsymptoteSlip);
    f.Add("SAsymptoteValue", &S::SAsymptoteValue);
    f.Add("SStiffness", &S::SStiffness);
  }
};

}  // namespace Rustwind

#pragma once
// Scene content for the time of day: the hour, day length and fog a scene
// starts with, handed to the Sky service when the scene wakes.

#include "engine/core/GameObject.h"
#include "engine/render/Sky.h"

namespace Engine {

RW_ENUM_NAMES(FogMode, Off, Linear, Exponential)

class SkySettings : public Component {
  RW_COMPONENT(SkySettings)
 public:
  float hour = 17.6f;          ///< 0..24
  float dayLengthSeconds = 0;  ///< scaled seconds per day; 0 keeps the hour still
  float sunAzimuth = 200.0f;   ///< compass direction of the noon sun (degrees about +Y)
  FogMode fogMode = FogMode::Exponential;
  float fogDensity = 0.006f;  ///< exponential fog (1/m)
  float fogStart = 40.0f;     ///< linear fog (m)
  float fogEnd = 300.0f;

  static void Reflect(FieldList<SkySettings>& f) {
    f.Add("hour", &SkySettings::hour);
    f.Add("dayLengthSeconds", &SkySettings::dayLengthSeconds);
    f.Add("sunAzimuth", &SkySettings::sunAzimuth);
    f.Add("fogMode", &SkySettings::fogMode);
    f.Add("fogDensity", &SkySettings::fogDensity);
    f.Add("fogStart", &SkySettings::fogStart);
    f.Add("fogEnd", &SkySettings::fogEnd);
  }

 protected:
  void Awake() override;
};

}  // namespace Engine

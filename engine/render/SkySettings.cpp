/*
 * Copies the scene's settings into the shared Sky service; SetHour comes last because its refresh
 * reads the new azimuth.
 */
#include "engine/render/SkySettings.h"

#include "engine/core/Runtime.h"

namespace Engine {

void SkySettings::Awake() {
  Sky& sky = Runtime::Get().Service<Sky>();
  sky.sunAzimuth = sunAzimuth;
  sky.fog.mode = fogMode;
  sky.fog.density = fogDensity;
  sky.fog.start = fogStart;
  sky.fog.end = fogEnd;
  sky.SetDayLengthSeconds(dayLengthSeconds);
  sky.SetHour(hour);
}

}  // namespace Engine

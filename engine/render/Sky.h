#pragma once
// Time of day and the light it gives: the hour (0..24) moves the sun across
// the sky and sets the sky, sun, ambient and fog colours. A runtime service:
// `Runtime::Get().Service<Sky>()`. Drives the first directional Light of the
// scene (its rotation, colour and intensity) on every refresh.

#include "engine/core/Math.h"
#include "engine/core/Runtime.h"

namespace Engine {

class Light;

enum class FogMode { Off = 0, Linear = 1, Exponential = 2 };

struct FogSettings {
  FogMode mode = FogMode::Exponential;
  float density = 0.006f;  ///< exponential fog (1/m)
  float start = 40.0f;     ///< linear fog start (m)
  float end = 300.0f;      ///< linear fog end (m)
  bool followSky = true;   ///< colour follows the horizon colour
  Color color{0.7f, 0.75f, 0.8f, 1.0f};
};

class Sky : public RuntimeSystem {
 public:
  static constexpr int kSystemOrder = -50;

  Sky();

  float Hour() const { return hour_; }
  // Jumps to an hour (wrapped into [0, 24)) and refreshes the lighting.
  void SetHour(float hour);
  // Moves forward to `hour` over `seconds` of real time (at once when seconds <= 0).
  void TransitionTo(float hour, float seconds);
  bool InTransition() const { return transitionLeft_ > 0; }
  // Seconds of scaled game time a full day takes; 0 keeps the hour still.
  float DayLengthSeconds() const { return dayLength_; }
  void SetDayLengthSeconds(float s) { dayLength_ = s; }

  // Recomputes the colours from the hour and updates the sun light.
  void RefreshLighting();

  // Direction the sunlight travels (from the sun toward the ground).
  Vec3 SunDirection() const { return sunDirection_; }
  // Height of the sun: sine of its elevation, -1..1.
  float SunHeight() const { return height_; }
  Color SunColor() const { return sunColor_; }
  float SunIntensity() const { return sunIntensity_; }
  Color ZenithColor() const { return zenith_; }
  Color HorizonColor() const { return horizon_; }
  Color AmbientSkyColor() const { return ambientSky_; }
  Color AmbientGroundColor() const { return ambientGround_; }
  Color FogColor() const { return fog.followSky ? horizon_ : fog.color; }
  /// (m) Beyond this distance the fog leaves less than 1/512 of a surface's
  /// colour, so nothing there needs drawing; infinite without fog.
  float FogOpaqueDistance() const;

  FogSettings fog;
  float sunAzimuth = 200.0f;  ///< compass direction of the noon sun (degrees about +Y)

  void PreUpdate() override;

 private:
  float hour_ = 17.6f;
  float dayLength_ = 0.0f;
  float transitionFrom_ = 0, transitionTo_ = 0, transitionTotal_ = 0, transitionLeft_ = 0;
  Vec3 sunDirection_{0, -1, 0};
  Color sunColor_{1.0f}, zenith_{0.3f, 0.5f, 0.8f, 1}, horizon_{0.8f, 0.8f, 0.8f, 1};
  Color ambientSky_{0.4f}, ambientGround_{0.2f};
  float sunIntensity_ = 1.0f;
  float height_ = 0;
};

}  // namespace Engine

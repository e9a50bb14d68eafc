/*
 * Turns an hour into a sun position, then into sky, sun and ambient colours and one directional
 * light. The hour moves by a direct jump, an eased transition or a running day, and each path ends
 * in RefreshLighting, which rebuilds the derived values from hour_ and sunAzimuth. Colours depend
 * on the sun's height alone, so morning and evening at equal height look the same. A change to
 * sunAzimuth shows at the next refresh.
 */
#include "engine/render/Sky.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Light.h"
#include "engine/render/RenderRegistry.h"

namespace Engine {

namespace {

// Rows of kKeys must stay in ascending height, because the lookup walks upward and stops at the
// first row that is not below the sun.
struct SkyKey {
  float height;  // sine of the sun's elevation
  Color zenith, horizon, sun, ambientSky, ambientGround;
  float intensity;
};

// From deep night to full day; the hues in between make the golden hours.
const SkyKey kKeys[] = {
    {-0.40f,
     {0.015f, 0.02f, 0.05f, 1},
     {0.05f, 0.06f, 0.11f, 1},
     {0.45f, 0.55f, 0.8f, 1},
     {0.09f, 0.11f, 0.18f, 1},
     {0.03f, 0.03f, 0.05f, 1},
     0.3f},
    {-0.08f,
     {0.06f, 0.07f, 0.16f, 1},
     {0.32f, 0.2f, 0.22f, 1},
     {0.6f, 0.35f, 0.3f, 1},
     {0.15f, 0.13f, 0.18f, 1},
     {0.06f, 0.05f, 0.05f, 1},
     0.1f},
    {0.06f,
     {0.2f, 0.34f, 0.62f, 1},
     {1.0f, 0.55f, 0.28f, 1},
     {1.0f, 0.55f, 0.25f, 1},
     {0.42f, 0.36f, 0.42f, 1},
     {0.22f, 0.15f, 0.1f, 1},
     1.25f},
    {0.25f,
     {0.2f, 0.42f, 0.76f, 1},
     {0.95f, 0.75f, 0.55f, 1},
     {1.0f, 0.8f, 0.58f, 1},
     {0.48f, 0.5f, 0.6f, 1},
     {0.28f, 0.22f, 0.16f, 1},
     1.35f},
    {0.70f,
     {0.18f, 0.42f, 0.82f, 1},
     {0.68f, 0.8f, 0.92f, 1},
     {1.0f, 0.96f, 0.88f, 1},
     {0.4f, 0.48f, 0.6f, 1},
     {0.26f, 0.22f, 0.17f, 1},
     1.05f},
};

// fmod keeps the sign of its input, so -1 stays -1 and needs the added day to become 23.
float Wrap24(float h) {
  h = std::fmod(h, 24.0f);
  return h < 0 ? h + 24.0f : h;
}

}  // namespace

Sky::Sky() { RefreshLighting(); }

// Clearing the remaining time cancels a running transition, which would otherwise overwrite this
// hour on the next PreUpdate.
void Sky::SetHour(float hour) {
  hour_ = Wrap24(hour);
  transitionLeft_ = 0;
  RefreshLighting();
}

// Going from 22 to 6 stores a target of 30, so the hour climbs through midnight and is wrapped on
// each update. A target equal to the current hour stays put for the whole duration.
void Sky::TransitionTo(float hour, float seconds) {
  if (seconds <= 0) {
    SetHour(hour);
    return;
  }
  transitionFrom_ = hour_;
  float to = Wrap24(hour);
  if (to < hour_) to += 24.0f;  // always forward through the day
  transitionTo_ = to;
  transitionTotal_ = transitionLeft_ = seconds;
}

// A transition takes precedence over the running day and uses unscaled time, so it continues when
// game time is slowed.
void Sky::PreUpdate() {
  if (transitionLeft_ > 0) {
    // Stopping at zero makes t exactly 1 on the last step, so the hour lands on the target however
    // long the frame was.
    transitionLeft_ = std::max(0.0f, transitionLeft_ - Time::UnscaledDeltaTime());
    const float t = 1.0f - transitionLeft_ / transitionTotal_;
    // Eases in and out: a quarter of the time (t = 0.25) covers about 0.16 of the way.
    const float s = t * t * (3.0f - 2.0f * t);
    hour_ = Wrap24(transitionFrom_ + (transitionTo_ - transitionFrom_) * s);
  } else if (dayLength_ > 0) {
    // With a day of 1200 seconds, one second adds 0.02 hours.
    hour_ = Wrap24(hour_ + Time::DeltaTime() * 24.0f / dayLength_);
  }
  RefreshLighting();
}

void Sky::RefreshLighting() {
  // The sun rises in the east at 6, stands highest at 12 and sets at 18.
  const float dayAngle = (hour_ - 6.0f) / 12.0f * Math::kPi;
  // The 0.92 factor keeps the sun from standing straight overhead, so its direction always has a
  // horizontal part.
  const float height = std::sin(dayAngle) * 0.92f;
  height_ = height;
  const float across = std::cos(dayAngle);
  const float azimuth = glm::radians(sunAzimuth);
  // Toward the sun: east at sunrise, `sunAzimuth` at noon, west at sunset.
  const Vec3 east(1, 0, 0);
  const Vec3 noon(std::sin(azimuth), 0, std::cos(azimuth));
  const float flat = std::sqrt(std::max(0.0f, 1.0f - height * height));
  // The noon term fades to nothing at sunrise and sunset, leaving pure east or west.
  Vec3 toSun = glm::normalize(east * across + noon * (1.0f - std::abs(across)) * 0.6f);
  toSun = glm::normalize(toSun * flat + Vec3(0, height, 0));

  // Finds the two rows around the height. At 17.6 the height is about 0.096, between 0.06 and
  // 0.25, so t is about 0.19. Below the first row t clamps to 0; above the last, both rows are the
  // same and t is 0.
  const size_t n = std::size(kKeys);
  size_t i = 0;
  while (i + 1 < n && kKeys[i + 1].height < height) ++i;
  const SkyKey& a = kKeys[i];
  const SkyKey& b = kKeys[std::min(i + 1, n - 1)];
  const float t = b.height > a.height ? Math::Clamp01((height - a.height) / (b.height - a.height)) : 0.0f;
  zenith_ = glm::mix(a.zenith, b.zenith, t);
  horizon_ = glm::mix(a.horizon, b.horizon, t);
  sunColor_ = glm::mix(a.sun, b.sun, t);
  ambientSky_ = glm::mix(a.ambientSky, b.ambientSky, t);
  ambientGround_ = glm::mix(a.ambientGround, b.ambientGround, t);
  sunIntensity_ = Math::Lerp(a.intensity, b.intensity, t);

  // Below the horizon the moon, opposite the sun, gives the light.
  Vec3 lightFrom = toSun;
  if (height < -0.05f) lightFrom = glm::normalize(Vec3(-toSun.x, -toSun.y, -toSun.z * 0.5f + 0.3f));
  // Lifts a grazing light a little above the horizon, so the light keeps travelling downward
  // around sunrise and sunset.
  if (lightFrom.y < 0.08f) lightFrom = glm::normalize(Vec3(lightFrom.x, 0.08f, lightFrom.z));
  sunDirection_ = -lightFrom;

  for (Light* l : RenderList<Light>::Items())
    if (l->Type() == LightType::Directional) {
      // An up vector nearly parallel to the view direction cannot define a rotation, so a steep
      // light uses forward instead.
      l->GetTransform()->SetRotation(
          Math::LookRotation(sunDirection_, std::abs(sunDirection_.y) > 0.99f ? Math::kForward : Math::kUp));
      l->SetColor(sunColor_);
      l->SetIntensity(sunIntensity_);
      break;
    }
}

// The default density of 0.006 gives about 416 m. Zero density never becomes opaque, hence
// infinity.
float Sky::FogOpaqueDistance() const {
  switch (fog.mode) {
    case FogMode::Linear: return fog.end;
    // The shader's squared exponential: 1 - exp(-(density·d)²) reaches 511/512 at d = sqrt(ln 512) / density.
    case FogMode::Exponential: return fog.density > 0 ? 2.4977f / fog.density : std::numeric_limits<float>::infinity();
    case FogMode::Off: break;
  }
  return std::numeric_limits<float>::infinity();
}

}  // namespace Engine

/*
 * Turns a playing time into a bone's rotation or position, and checks a clip once it has been
 * read. Playback maps the time through LocalTime, then samples a curve by finding the key at or
 * before that time and blending toward the next one. Sampling does no checking of its own: it
 * relies on key times that increase, which Validate ensures by dropping the curves that break the
 * rule.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <fmt/format.h>

namespace Engine {

namespace {

// Index of the last key at or before t (0 when t is before the first).
template <class Key>
size_t KeyBefore(const std::vector<Key>& keys, float t) {
  // upper_bound gives the first key later than t, and the one before it is wanted: with keys at 0,
  // 0.5 and 1, t = 0.6 finds index 2 and returns 1.
  const auto after = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const Key& k) { return x < k.time; });
  return after == keys.begin() ? 0 : static_cast<size_t>(after - keys.begin()) - 1;
}

// Fraction of the way from key i to key i + 1 at t (0 on the last key).
template <class Key>
float Fraction(const std::vector<Key>& keys, size_t i, float t) {
  if (i + 1 >= keys.size()) return 0.0f;
  const float span = keys[i + 1].time - keys[i].time;
  return span > 0.0f ? std::clamp((t - keys[i].time) / span, 0.0f, 1.0f) : 1.0f;
}

template <class Key>
bool KeysInOrder(const std::vector<Key>& keys, float length, ContentReadContext& ctx, const char* what) {
  for (const Key& k : keys)
    if (k.broken) return false;  // reported as it was read
  for (size_t i = 0; i < keys.size(); ++i) {
    const float t = keys[i].time;
    // Written as a negation so that a NaN time is refused too.
    if (!(t >= 0.0f && t <= length)) {
      ContentPathScope scope(ctx, fmt::format(".{}[{}].time", what, i));
      ctx.Error(fmt::format("key time {} is outside the clip (0 to {}); the curve is left out", t, length));
      return false;
    }
    if (i > 0 && !(t > keys[i - 1].time)) {
      ContentPathScope scope(ctx, fmt::format(".{}[{}].time", what, i));
      ctx.Error("key times must increase; the curve is left out");
      return false;
    }
  }
  return true;
}

}  // namespace

float AnimationClip::LocalTime(float time, bool loop) const {
  if (!(length > 0.0f) || !std::isfinite(time)) return 0.0f;
  if (!loop) return std::clamp(time, 0.0f, length);
  const float t = std::fmod(time, length);
  // fmod keeps the sign of the time, so a negative result is shifted up by one length: -0.2 s in a
  // 0.7 s clip becomes 0.5 s.
  return t < 0.0f ? t + length : t;
}

Quat AnimationClip::SampleRotation(const BoneCurve& curve, float t) {
  const auto& keys = curve.rotation;
  if (keys.empty()) return Math::Identity();
  const size_t i = KeyBefore(keys, t);
  const float f = t <= keys[i].time ? 0.0f : Fraction(keys, i, t);
  // f is 0 before the first key and on the last one, so keys[i + 1] is not read past the end.
  return f <= 0.0f ? keys[i].value : glm::slerp(keys[i].value, keys[i + 1].value, f);
}

Vec3 AnimationClip::SamplePosition(const BoneCurve& curve, float t) {
  const auto& keys = curve.position;
  if (keys.empty()) return Vec3(0.0f);
  const size_t i = KeyBefore(keys, t);
  const float f = t <= keys[i].time ? 0.0f : Fraction(keys, i, t);
  return f <= 0.0f ? keys[i].value : glm::mix(keys[i].value, keys[i + 1].value, f);
}

const BoneCurve* AnimationClip::FindCurve(std::string_view path) const {
  for (const BoneCurve& c : curves)
    if (c.path == path) return &c;
  return nullptr;
}

void AnimationClip::Validate(ContentReadContext& ctx) {
  // Repaired before the curves are looked at, since KeysInOrder measures key times against it.
  if (!(length > 0.0f) || !std::isfinite(length)) {
    ContentPathScope scope(ctx, ".length");
    ctx.Error("the length must be a number of seconds above 0; 1 is used");
    length = 1.0f;
  }
  std::vector<BoneCurve> kept;
  kept.reserve(curves.size());
  std::set<std::string, std::less<>> paths;
  for (size_t i = 0; i < curves.size(); ++i) {
    BoneCurve& c = curves[i];
    ContentPathScope scope(ctx, fmt::format(".curves[{}]", i));
    if (c.broken) continue;  // reported as it was read
    if (c.path.empty()) {
      ctx.Error("a curve needs the path of its bone; the curve is left out");
      continue;
    }
    if (c.rotation.empty() && c.position.empty()) {
      ctx.Error("the curve of \"" + c.path + "\" has no keys; it is left out");
      continue;
    }
    // FindCurve stops at the first match, so a path may stand for one curve.
    if (!paths.insert(c.path).second) {
      ctx.Error("a second curve for \"" + c.path + "\"; it is left out");
      continue;
    }
    if (!KeysInOrder(c.rotation, length, ctx, "rotation") || !KeysInOrder(c.position, length, ctx, "position"))
      continue;
    kept.push_back(std::move(c));
  }
  curves = std::move(kept);
}

}  // namespace Engine

#pragma once
// A sound: mono 16-bit PCM samples, immutable once made. Clips are shared:
// sources and the sounds still playing hold them, so a clip lives as long as
// anything can play it.
//
// In content a clip field is written as the name of a sound recipe
// ("engine_loop", see AudioClips), or null for none.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/TypeInfo.h"

namespace Engine {

class AudioClip {
 public:
  static constexpr int kDefaultSampleRate = 44100;

  // A clip from mono samples at the given rate (Hz).
  static std::shared_ptr<const AudioClip> Create(std::string name, std::vector<int16_t> samples,
                                                 int sampleRate = kDefaultSampleRate);
  // From floats in -1..1 (clamped).
  static std::shared_ptr<const AudioClip> FromFloats(std::string name, std::span<const float> samples,
                                                     int sampleRate = kDefaultSampleRate);

  const std::string& Name() const { return name_; }
  const std::vector<int16_t>& Samples() const { return samples_; }
  int SampleRate() const { return sampleRate_; }
  int Channels() const { return 1; }
  size_t SampleCount() const { return samples_.size(); }
  // Duration at pitch 1 (s).
  float Length() const { return static_cast<float>(samples_.size()) / static_cast<float>(sampleRate_); }

  AudioClip(std::string name, std::vector<int16_t> samples, int sampleRate);

 private:
  std::string name_;
  std::vector<int16_t> samples_;
  int sampleRate_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// The recipe clip of a content name; false when there is no such recipe.
bool ResolveAudioClipName(std::string_view name, AudioClipPtr& out);

// Clip fields copy by sharing and read and write as recipe names.
template <>
struct FieldTraits<AudioClipPtr> {
  static constexpr FieldKind kKind = FieldKind::Other;
  static void Copy(AudioClipPtr& dst, const AudioClipPtr& src, const RefRemap&) { dst = src; }

  template <class Ctx>
  static bool Read(AudioClipPtr& dst, const nlohmann::json& v, Ctx& ctx) {
    if (v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty())) {
      dst = nullptr;
      return true;
    }
    if (!v.is_string()) {
      ctx.Error("expected a sound name, got " + v.dump());
      return false;
    }
    AudioClipPtr clip;
    if (!ResolveAudioClipName(v.get_ref<const std::string&>(), clip)) {
      ctx.Error("unknown sound " + v.dump());
      return false;
    }
    dst = std::move(clip);
    return true;
  }

  template <class Ctx>
  static nlohmann::json Write(const AudioClipPtr& v, Ctx&) {
    return v ? nlohmann::json(v->Name()) : nlohmann::json();
  }
};

}  // namespace Engine

#pragma once
// A sound emitter on an object. Play runs its clip (restarting it); one-shots
// layer further clips over whatever already sounds, each with its own volume
// scale, and all share the source's pitch, volume and position.
//
// Disabling the source or its object stops everything it plays. A source with
// a spatial blend of 0.5 or more is positioned at its transform and fades with
// distance from minDistance (full volume) to maxDistance; below that it plays
// at the listener.

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Component.h"

namespace Engine {

class AudioSource final : public Component {
  RW_COMPONENT(AudioSource)
 public:
  static constexpr size_t kMaxOneShots = 16;  ///< layered one-shots per source; the oldest gives way

  ~AudioSource() override;

  static void Reflect(FieldList<AudioSource>& f) {
    f.Add("clip", &AudioSource::clip_);
    f.Add("volume", &AudioSource::volume_);
    f.Add("pitch", &AudioSource::pitch_);
    f.Add("loop", &AudioSource::loop_);
    f.Add("playOnAwake", &AudioSource::playOnAwake_);
    f.Add("mute", &AudioSource::mute_);
    f.Add("spatialBlend", &AudioSource::spatialBlend_);
    f.Add("minDistance", &AudioSource::minDistance_);
    f.Add("maxDistance", &AudioSource::maxDistance_);
  }

  const AudioClipPtr& Clip() const { return clip_; }
  // Takes effect at the next Play; what plays now goes on.
  void SetClip(AudioClipPtr clip) { clip_ = std::move(clip); }
  float Volume() const { return volume_; }
  void SetVolume(float volume);  // 0..1
  float Pitch() const { return pitch_; }
  void SetPitch(float pitch);  // playback speed factor, > 0
  bool Loop() const { return loop_; }
  void SetLoop(bool loop) { loop_ = loop; }
  bool PlayOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool play) { playOnAwake_ = play; }
  bool Mute() const { return mute_; }
  void SetMute(bool mute) { mute_ = mute; }
  float SpatialBlend() const { return spatialBlend_; }
  void SetSpatialBlend(float blend);  // 0 at the listener .. 1 in the world
  float MinDistance() const { return minDistance_; }
  void SetMinDistance(float d);
  float MaxDistance() const { return maxDistance_; }
  void SetMaxDistance(float d);

  void Play();
  void Stop();
  void Pause();
  void UnPause();
  void PlayOneShot(AudioClipPtr clip, float volumeScale = 1.0f);
  // The clip or a one-shot sounds (not while paused).
  bool IsPlaying() const;
  // Position in the clip started by Play (s).
  float PlaybackTime() const;

  // Engine internal: hands the settings to the voices and retires finished one-shots.
  void SyncVoices(AudioSystem& system);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct OneShot {
    AudioSystem::VoiceId voice;
    float volumeScale;
  };
  bool CanPlay(const char* what) const;
  AudioSystem::VoiceParams Params(float volumeScale) const;
  void ReleaseVoices(AudioSystem& system);

  AudioClipPtr clip_;
  float volume_ = 1;
  float pitch_ = 1;
  bool loop_ = false;
  bool playOnAwake_ = false;  // nothing sounds unless asked
  bool mute_ = false;
  float spatialBlend_ = 0;
  float minDistance_ = 1;
  float maxDistance_ = 500;

  AudioSystem::VoiceId main_ = 0;
  std::vector<OneShot> oneShots_;
  bool paused_ = false;
};

}  // namespace Engine

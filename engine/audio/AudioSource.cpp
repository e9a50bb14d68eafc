/*
 * Turns play, pause and stop calls into AudioSystem voices: one main voice, made at the first Play
 * and reused, and a voice for each one-shot. Setters just store values; sounding voices get them
 * when the system's Render calls SyncVoices, which also releases finished one-shots. That needs
 * the source in the system's list, so enabling and playing add it and disabling removes it.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace Engine {

namespace {
// The service while a runtime exists; never created during teardown.
AudioSystem* FindSystem() { return Runtime::Exists() ? Runtime::Get().FindService<AudioSystem>() : nullptr; }
AudioSystem* System() { return Runtime::Exists() ? &Runtime::Get().Service<AudioSystem>() : nullptr; }
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
}  // namespace

AudioSource::~AudioSource() {
  if (AudioSystem* s = FindSystem()) {
    ReleaseVoices(*s);
    s->RemoveSource(this);
  }
}

// Finite comes before the clamp, which would let NaN through.
void AudioSource::SetVolume(float volume) { volume_ = std::clamp(Finite(volume, 0), 0.0f, 1.0f); }
void AudioSource::SetPitch(float pitch) { pitch_ = Finite(pitch, 1); }
void AudioSource::SetSpatialBlend(float blend) { spatialBlend_ = std::clamp(Finite(blend, 0), 0.0f, 1.0f); }
void AudioSource::SetMinDistance(float d) { minDistance_ = std::max(0.0f, Finite(d, 1)); }
void AudioSource::SetMaxDistance(float d) { maxDistance_ = std::max(0.0f, Finite(d, 500)); }

bool AudioSource::CanPlay(const char* what) const {
  const GameObject* go = GetGameObject();
  if (Enabled() && go && go->ActiveInHierarchy()) return true;
  Log::Warning("{}: cannot {} a disabled audio source", go ? go->Name() : std::string("?"), what);
  return false;
}

AudioSystem::VoiceParams AudioSource::Params(float volumeScale) const {
  AudioSystem::VoiceParams p;
  // Reflect binds volume_ directly, past the setter, so it is clamped again. The scale is not
  // capped: volume 0.5 with scale 2 gives gain 1.
  p.gain = mute_ ? 0.0f : std::clamp(volume_, 0.0f, 1.0f) * volumeScale;
  p.pitch = pitch_;
  p.spatial = spatialBlend_ >= 0.5f;
  if (p.spatial && GetTransform()) p.position = GetTransform()->Position();
  p.minDistance = minDistance_;
  p.maxDistance = maxDistance_;
  return p;
}

void AudioSource::Play() {
  if (!CanPlay("play")) return;
  AudioSystem* s = System();
  if (!s) return;
  s->AddSource(this);
  if (!main_) main_ = s->CreateVoice();
  paused_ = false;
  // The pause flag covers the whole source, so a Play after Pause must wake the one-shots too.
  for (auto& o : oneShots_) s->SetVoicePaused(o.voice, false);
  // Set before the start, so the sound begins with the right gain and place.
  s->SetVoiceParams(main_, Params(1));
  s->StartVoice(main_, clip_, loop_);
}

void AudioSource::PlayOneShot(AudioClipPtr clip, float volumeScale) {
  if (!clip) {
    Log::Warning("{}: PlayOneShot without a clip", GetGameObject() ? GetGameObject()->Name() : std::string("?"));
    return;
  }
  if (!CanPlay("play a one-shot on")) return;
  AudioSystem* s = System();
  if (!s) return;
  s->AddSource(this);
  // One-shots are stored in order of age, so the front is the oldest and is cut off.
  if (oneShots_.size() >= kMaxOneShots) {
    s->ReleaseVoice(oneShots_.front().voice);
    oneShots_.erase(oneShots_.begin());
  }
  const float scale = std::max(0.0f, Finite(volumeScale, 1));
  const AudioSystem::VoiceId v = s->CreateVoice();
  s->SetVoiceParams(v, Params(scale));
  s->StartVoice(v, std::move(clip), false);
  // Must follow StartVoice, since a voice that is not playing ignores pausing.
  if (paused_) s->SetVoicePaused(v, true);
  oneShots_.push_back({v, scale});
}

// The main voice is kept for the next Play, while one-shot voices are given back.
void AudioSource::Stop() {
  paused_ = false;
  if (AudioSystem* s = FindSystem()) {
    if (main_) s->StopVoice(main_);
    for (auto& o : oneShots_) s->ReleaseVoice(o.voice);
  }
  oneShots_.clear();
}

void AudioSource::Pause() {
  // Set even when nothing sounds: one-shots started later then wait for UnPause or Play.
  paused_ = true;
  if (AudioSystem* s = FindSystem()) {
    if (main_) s->SetVoicePaused(main_, true);
    for (auto& o : oneShots_) s->SetVoicePaused(o.voice, true);
  }
}

void AudioSource::UnPause() {
  paused_ = false;
  if (AudioSystem* s = FindSystem()) {
    if (main_) s->SetVoicePaused(main_, false);
    for (auto& o : oneShots_) s->SetVoicePaused(o.voice, false);
  }
}

bool AudioSource::IsPlaying() const {
  if (paused_) return false;
  AudioSystem* s = FindSystem();
  if (!s) return false;
  if (main_ && s->VoicePlaying(main_)) return true;
  for (auto& o : oneShots_)
    if (s->VoicePlaying(o.voice)) return true;
  return false;
}

float AudioSource::PlaybackTime() const {
  AudioSystem* s = FindSystem();
  return s && main_ ? s->VoiceTime(main_) : 0.0f;
}

void AudioSource::SyncVoices(AudioSystem& s) {
  if (main_) {
    s.SetVoiceLoop(main_, loop_);
    if (s.VoicePlaying(main_)) s.SetVoiceParams(main_, Params(1));
  }
  // A paused voice still counts as playing, so paused one-shots survive this sweep.
  std::erase_if(oneShots_, [&](const OneShot& o) {
    if (s.VoicePlaying(o.voice)) {
      s.SetVoiceParams(o.voice, Params(o.volumeScale));
      return false;
    }
    s.ReleaseVoice(o.voice);
    return true;
  });
}

void AudioSource::ReleaseVoices(AudioSystem& s) {
  if (main_) s.ReleaseVoice(main_);
  main_ = 0;
  for (auto& o : oneShots_) s.ReleaseVoice(o.voice);
  oneShots_.clear();
}

void AudioSource::OnEnable() {
  if (AudioSystem* s = System()) s->AddSource(this);
  // Runs on every enable, so a source switched off and on starts its clip again.
  if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() {
  Stop();
  if (AudioSystem* s = FindSystem()) s->RemoveSource(this);
}

}  // namespace Engine

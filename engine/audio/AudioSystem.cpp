// OpenAL Soft behind the audio service. Our world is left-handed (+Z forward),
// OpenAL's is right-handed (-Z forward): z flips on the way in.
//
// The device hears relative to the listener: it stands at OpenAL's origin and
// every source is placed at its offset from it. Far down the road world
// positions are coarse floats, and OpenAL's own listener transform would turn
// them with errors of that size; the offset of two nearby positions is exact.
#include "engine/audio/AudioSystem.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace Engine {

namespace {
// Both flags are read only when an AudioSystem is constructed, so setting them later does not
// change one that already exists. Capture takes precedence: with it on, the ordinary output device
// is not opened, even when the loopback device fails.
bool g_deviceEnabled = true;
bool g_captureEnabled = false;

ALfloat Al(float v) { return static_cast<ALfloat>(v); }
}  // namespace

void AudioSystem::SetDeviceEnabled(bool enabled) { g_deviceEnabled = enabled; }
void AudioSystem::SetCaptureEnabled(bool enabled) { g_captureEnabled = enabled; }

// All playback state. A null device means silent running: voices keep source 0 and their progress
// is counted in simTime, so callers see sounds start, advance and end just as with a device.
struct AudioSystem::Impl {
  // One slot of the voice table. It stays used from CreateVoice to ReleaseVoice and can play many
  // clips in between; playing covers one clip, and paused has meaning only while playing is true.
  struct Voice {
    uint32_t generation = 0;
    bool used = false;
    ALuint source = 0;     // 0: this voice is silent
    bool audible = false;  // the current sound goes through the device
    AudioClipPtr clip;
    bool loop = false;
    bool playing = false;
    bool paused = false;
    double simTime = 0;  // playback position of a silent voice (s)
    VoiceParams params;
  };
  // The weak pointer lets a clip die while its buffer is cached. It also shows when a new clip has
  // been allocated at a dead clip's address, which the raw pointer key alone could not tell.
  struct Buffer {
    ALuint id = 0;
    std::weak_ptr<const AudioClip> clip;
    std::vector<float> peaks;  // the clip's peak magnitude in each block of kPeakBlock samples
  };
  static constexpr size_t kPeakBlock = 256;

  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::string deviceName = "none";
  float masterVolume = 1;
  float limiterGain = 1;
  bool paused = false;
  std::vector<Voice> voices;
  // Indices of released slots, reused before the table grows.
  std::vector<uint32_t> freeSlots;
  std::map<const AudioClip*, Buffer> buffers;
  // In order of enabling; the last entry is the one that hears.
  std::vector<AudioListener*> listeners;
  std::vector<AudioSource*> sources;
  bool warnedNoSources = false;
  Vec3 listenerPosition{0.0f};  // world position the device hears from

  // Offline capture through the loopback device.
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
  std::vector<float> captured;
  double captureDebt = 0;  // sample frames owed to the capture, below one

  // Opens a device that mixes only when asked, as interleaved stereo floats. On failure it may
  // leave device or renderSamples set; the constructor closes the device and clears the pointer,
  // which matters because IsCapturing and Mix go by renderSamples.
  bool OpenLoopback() {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !renderSamples) return false;
    device = open(nullptr);
    if (!device) return false;
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, kCaptureRate, 0};
    context = alcCreateContext(device, attributes);
    return context != nullptr;
  }

  // Splits an id into slot (low 32 bits) and generation (high 32 bits). An id kept after its voice
  // was released yields null, even once the slot serves another voice. The pointer is good only
  // until the voice table next grows, so don't hold it across CreateVoice.
  Voice* Find(VoiceId id) {
    const auto index = static_cast<uint32_t>(id & 0xffffffffu);
    const auto generation = static_cast<uint32_t>(id >> 32);
    if (index >= voices.size()) return nullptr;
    Voice& v = voices[index];
    return v.used && v.generation == generation ? &v : nullptr;
  }
  const Voice* Find(VoiceId id) const { return const_cast<Impl*>(this)->Find(id); }

  // The device buffer of a clip, made on first play; 0 when it cannot be made.
  ALuint BufferOf(const AudioClipPtr& clip) {
    auto it = buffers.find(clip.get());
    if (it != buffers.end()) {
      // Same address and still alive means the same clip. If the old clip died and this one took
      // its address, lock() gives null and the stale buffer is replaced.
      if (it->second.clip.lock() == clip) return it->second.id;
      alDeleteBuffers(1, &it->second.id);  // a dead clip's buffer, no voice holds it
      buffers.erase(it);
    }
    // Clears any earlier error, so that the checks below report only on these calls.
    alGetError();
    ALuint id = 0;
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR) return 0;
    alBufferData(id, AL_FORMAT_MONO16, clip->Samples().data(),
                 static_cast<ALsizei>(clip->Samples().size() * sizeof(int16_t)), clip->SampleRate());
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &id);
      return 0;
    }
    Buffer& b = buffers[clip.get()];
    b.id = id;
    b.clip = clip;
    const std::vector<int16_t>& pcm = clip->Samples();
    // Rounded up so that a partial last block counts: 600 samples give 3 blocks of 256, the last
    // covering 88 samples.
    b.peaks.assign((pcm.size() + kPeakBlock - 1) / kPeakBlock, 0.0f);
    for (size_t i = 0; i < pcm.size(); ++i)
      b.peaks[i / kPeakBlock] = std::max(b.peaks[i / kPeakBlock], std::abs(static_cast<float>(pcm[i])) / 32767.0f);
    return id;
  }

  // How loud a voice can get in the look-ahead: the clip's peaks there at the
  // voice's gain and the distance model's attenuation.
  float PeakAhead(const Voice& v) const {
    auto it = buffers.find(v.clip.get());
    if (it == buffers.end() || it->second.peaks.empty()) return 0;
    const std::vector<float>& peaks = it->second.peaks;
    const VoiceParams& p = v.params;
    ALint offset = 0;
    alGetSourcei(v.source, AL_SAMPLE_OFFSET, &offset);
    const float pitch = std::clamp(p.pitch, 0.01f, 10.0f);
    const size_t first = static_cast<size_t>(std::max(0, offset)) / kPeakBlock;
    // Faster playback covers more samples in the same time, hence the pitch. The extra 2 blocks
    // make up for starting partway into the first block and for the division rounding down.
    const size_t count = 2 + static_cast<size_t>(kLimiterLookAhead * pitch * v.clip->SampleRate()) / kPeakBlock;
    float peak = 0;
    for (size_t i = 0; i < count; ++i) {
      size_t at = first + i;
      if (at >= peaks.size()) {
        if (!v.loop) break;
        // A looping clip carries on from its start: with 10 blocks and first at 9, the third step
        // asks for block 11 and reads block 1.
        at %= peaks.size();
      }
      peak = std::max(peak, peaks[at]);
    }
    float gain = std::clamp(p.gain, 0.0f, 1.0f);  // AL_MAX_GAIN
    if (p.spatial) {
      const float ref = std::max(0.01f, p.minDistance), far = std::max(p.minDistance, p.maxDistance);
      const float d = std::clamp(glm::length(p.position - listenerPosition), ref, std::max(ref, far));
      // The same curve as AL_INVERSE_DISTANCE_CLAMPED with rolloff 1, which Apply sets; the two
      // must stay in step or the limiter misjudges distant sounds. With minDistance 2, a source 8
      // away is scaled by 2 / 8 = 0.25.
      gain *= ref / (ref + (d - ref));
    }
    return peak * gain;
  }

  // The limiter's gain for the voices as they now are; applied to all when it changes.
  void UpdateLimiter(double dt) {
    float sum = 0;
    for (const Voice& v : voices)
      if (v.used && v.audible && v.playing && !v.paused) sum += PeakAhead(v);
    const float target = sum * masterVolume > kLimiterCeiling ? kLimiterCeiling / (sum * masterVolume) : 1.0f;
    float next = target;
    // The gain drops at once but recovers gradually, so levels don't jump up after a loud sound.
    // From 0.5 towards 1, a dt equal to kLimiterRelease reaches about 0.82. With dt 0 the gain can
    // fall but does not recover. The snap below ends the approach, which would otherwise go on in
    // ever smaller steps.
    if (target > limiterGain) {
      next = limiterGain + (target - limiterGain) * static_cast<float>(1.0 - std::exp(-dt / kLimiterRelease));
      if (target - next < 1e-3f) next = target;
    }
    if (next == limiterGain) return;
    limiterGain = next;
    for (Voice& v : voices)
      if (v.used && v.source) alSourcef(v.source, AL_GAIN, Al(std::max(0.0f, v.params.gain) * masterVolume * limiterGain));
  }

  // Playing voices share ownership of their clip and Finish detaches the buffer before letting go,
  // so an expired clip's buffer is attached to no source and OpenAL will delete it.
  void PurgeBuffers() {
    for (auto it = buffers.begin(); it != buffers.end();) {
      if (it->second.clip.expired()) {
        alDeleteBuffers(1, &it->second.id);
        it = buffers.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Pushes a voice's stored settings to its source, including the master and limiter gains.
  // Anything that changes params or masterVolume must call it to be heard.
  void Apply(Voice& v) {
    if (!v.source) return;
    const VoiceParams& p = v.params;
    alSourcef(v.source, AL_GAIN, Al(std::max(0.0f, p.gain) * masterVolume * limiterGain));
    alSourcef(v.source, AL_PITCH, Al(std::clamp(p.pitch, 0.01f, 10.0f)));
    if (p.spatial) {
      // Not relative even though the position is an offset from the listener: the listener's
      // orientation still has to turn it. A relative source would be fixed to the head and ignore
      // where the listener faces.
      alSourcei(v.source, AL_SOURCE_RELATIVE, AL_FALSE);
      PlaceSpatial(v);
      alSourcef(v.source, AL_REFERENCE_DISTANCE, Al(std::max(0.01f, p.minDistance)));
      alSourcef(v.source, AL_MAX_DISTANCE, Al(std::max(p.minDistance, p.maxDistance)));
      alSourcef(v.source, AL_ROLLOFF_FACTOR, 1.0f);
    } else {
      // Fixed at the listener's own position with no rolloff, so neither distance nor direction
      // affects it.
      alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(v.source, AL_POSITION, 0, 0, 0);
      alSourcef(v.source, AL_ROLLOFF_FACTOR, 0.0f);
    }
  }

  // Uses the last known listener position, so it must run again whenever that or the voice's
  // position changes. With the listener at z 1000 and the source at z 1010, OpenAL gets z -10,
  // which is straight ahead for an unturned listener.
  void PlaceSpatial(const Voice& v) {
    const Vec3 d = v.params.position - listenerPosition;
    alSource3f(v.source, AL_POSITION, Al(d.x), Al(d.y), Al(-d.z));
  }

  // Ends the current sound but keeps the voice, its source and its params for another start. The
  // source is stopped before its buffer is detached, since OpenAL refuses to change the buffer of
  // a playing source. Calling it on an idle voice does no harm.
  void Finish(Voice& v) {
    if (v.audible) {
      alSourceStop(v.source);
      alSourcei(v.source, AL_BUFFER, 0);
    }
    v.audible = false;
    v.playing = false;
    v.paused = false;
    v.simTime = 0;
    v.clip.reset();
  }
};

AudioSystem::AudioSystem() : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  if (g_captureEnabled) {
    if (!m.OpenLoopback()) Log::Error("Sound capture: OpenAL Soft's loopback device is not available");
  } else if (g_deviceEnabled) {
    m.device = alcOpenDevice(nullptr);
    if (m.device) m.context = alcCreateContext(m.device, nullptr);
  }
  if (m.device) {
    // A device without a working context is closed again, so a non-null device later implies a
    // current context.
    if (!m.context || !alcMakeContextCurrent(m.context)) {
      if (m.context) alcDestroyContext(m.context);
      alcCloseDevice(m.device);
      m.context = nullptr;
      m.device = nullptr;
    }
  }
  if (!m.device) {
    m.renderSamples = nullptr;
    if (g_deviceEnabled || g_captureEnabled) Log::Warning("No sound device; playing silently");
    return;
  }
  if (const ALCchar* name = alcGetString(m.device, ALC_DEVICE_SPECIFIER)) m.deviceName = name;
  Log::Info("Sound device: {}", m.deviceName);
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  // Turns off OpenAL's own Doppler shift; pitch comes from the voice params alone.
  alDopplerFactor(0.0f);
}

AudioSystem::~AudioSystem() {
  Impl& m = *impl_;
  if (!m.device) return;
  // Sources go before buffers, because OpenAL will not delete a buffer that is still attached, and
  // both go before the context they live in.
  for (auto& v : m.voices)
    if (v.source) {
      alSourceStop(v.source);
      alSourcei(v.source, AL_BUFFER, 0);
      alDeleteSources(1, &v.source);
    }
  for (auto& [clip, b] : m.buffers) alDeleteBuffers(1, &b.id);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(m.context);
  alcCloseDevice(m.device);
}

bool AudioSystem::HasDevice() const { return impl_->device != nullptr; }
bool AudioSystem::IsCapturing() const { return impl_->renderSamples != nullptr; }
const std::vector<float>& AudioSystem::Captured() const { return impl_->captured; }
void AudioSystem::ClearCapture() { impl_->captured.clear(); }

// Renders frames of stereo into out, which must hold 2 * frames floats. Without a loopback device
// it leaves out untouched. This advances the playing voices, so a call outside Render moves them
// on as well. A request for 5000 frames becomes calls of 4096 and 904.
void AudioSystem::Mix(float* out, size_t frames) {
  Impl& m = *impl_;
  if (!m.renderSamples) return;
  constexpr size_t kChunk = 4096;  // the mixer's calls stay small whatever is asked
  for (size_t done = 0; done < frames;) {
    const size_t n = std::min(kChunk, frames - done);
    m.renderSamples(m.device, out + 2 * done, static_cast<ALCsizei>(n));
    done += n;
  }
}
const std::string& AudioSystem::DeviceName() const { return impl_->deviceName; }
float AudioSystem::MasterVolume() const { return impl_->masterVolume; }

void AudioSystem::SetMasterVolume(float volume) {
  impl_->masterVolume = std::clamp(volume, 0.0f, 1.0f);
  for (auto& v : impl_->voices)
    if (v.used) impl_->Apply(v);
}

float AudioSystem::LimiterGain() const { return impl_->limiterGain; }
bool AudioSystem::Paused() const { return impl_->paused; }

// Pauses everything without touching the voices' own paused flags, so a voice paused on its own
// stays paused when this is lifted. Silent voices need no call here: Render stops advancing them
// while the flag is set.
void AudioSystem::SetPaused(bool paused) {
  Impl& m = *impl_;
  if (m.paused == paused) return;
  m.paused = paused;
  for (auto& v : m.voices) {
    if (!v.used || !v.audible || !v.playing || v.paused) continue;
    if (paused) alSourcePause(v.source);
    else alSourcePlay(v.source);
  }
}

// ---------------------------------------------------------------- voices

AudioSystem::VoiceId AudioSystem::CreateVoice() {
  Impl& m = *impl_;
  uint32_t index;
  if (!m.freeSlots.empty()) {
    index = m.freeSlots.back();
    m.freeSlots.pop_back();
  } else {
    index = static_cast<uint32_t>(m.voices.size());
    m.voices.emplace_back();
  }
  Impl::Voice& v = m.voices[index];
  // The reset below would wipe the generation, so it is carried over. Raising it makes ids from
  // the slot's earlier use invalid, and starting from 1 keeps the first ids distinct from 0, which
  // AudioSource holds as its initial id.
  const uint32_t generation = v.generation + 1;
  v = Impl::Voice{};
  v.generation = generation;
  v.used = true;
  if (m.device) {
    alGetError();
    alGenSources(1, &v.source);
    if (alGetError() != AL_NO_ERROR) {
      v.source = 0;
      if (!m.warnedNoSources) Log::Warning("Out of sound voices; further sounds play silently");
      m.warnedNoSources = true;
    }
  }
  // Slot 3 in its second use gives (2 << 32) | 3 = 8589934595.
  return (static_cast<VoiceId>(generation) << 32) | index;
}

// A second release of the same id finds nothing, so a slot can't enter the free list twice. The
// generation stays in the slot for CreateVoice to raise.
void AudioSystem::ReleaseVoice(VoiceId id) {
  Impl& m = *impl_;
  Impl::Voice* v = m.Find(id);
  if (!v) return;
  m.Finish(*v);
  if (v->source) alDeleteSources(1, &v->source);
  v->source = 0;
  v->used = false;
  m.freeSlots.push_back(static_cast<uint32_t>(id & 0xffffffffu));
}

void AudioSystem::StartVoice(VoiceId id, AudioClipPtr clip, bool loop) {
  Impl& m = *impl_;
  Impl::Voice* v = m.Find(id);
  if (!v) return;
  // Whatever the voice played ends first, so starting with a null or empty clip amounts to a stop.
  m.Finish(*v);
  if (!clip || clip->SampleCount() == 0) return;
  v->clip = std::move(clip);
  v->loop = loop;
  v->playing = true;
  // From here on, a missing source or buffer leaves the voice playing but not audible, and Render
  // times it by simTime.
  if (!v->source) return;
  const ALuint buffer = m.BufferOf(v->clip);
  if (!buffer) return;
  alSourcei(v->source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  m.Apply(*v);
  // Set before the limiter runs, which counts only audible voices and would otherwise miss this
  // one.
  v->audible = true;
  // A loud sound starting lowers the others before it is first heard.
  m.UpdateLimiter(0);
  m.Apply(*v);
  // While the whole system is paused the source is left unstarted; SetPaused(false) then plays it.
  if (!m.paused) alSourcePlay(v->source);
}

void AudioSystem::StopVoice(VoiceId id) {
  if (Impl::Voice* v = impl_->Find(id)) impl_->Finish(*v);
}

void AudioSystem::SetVoicePaused(VoiceId id, bool paused) {
  Impl::Voice* v = impl_->Find(id);
  if (!v || !v->playing || v->paused == paused) return;
  v->paused = paused;
  // Under a system-wide pause only the flag changes, and SetPaused(false) later resumes just the
  // voices whose flag is clear.
  if (v->audible && !impl_->paused) {
    if (paused) alSourcePause(v->source);
    else alSourcePlay(v->source);
  }
}

void AudioSystem::SetVoiceLoop(VoiceId id, bool loop) {
  Impl::Voice* v = impl_->Find(id);
  if (!v || v->loop == loop) return;
  v->loop = loop;
  if (v->source) alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void AudioSystem::SetVoiceParams(VoiceId id, const VoiceParams& params) {
  Impl::Voice* v = impl_->Find(id);
  if (!v) return;
  v->params = params;
  impl_->Apply(*v);
}

bool AudioSystem::VoicePlaying(VoiceId id) const {
  const Impl::Voice* v = impl_->Find(id);
  return v && v->playing;
}

bool AudioSystem::VoicePaused(VoiceId id) const {
  const Impl::Voice* v = impl_->Find(id);
  return v && v->playing && v->paused;
}

// Position within the clip in seconds, 0 when nothing plays. Both branches count clip time rather
// than elapsed time: at pitch 2, one second of playing moves it by two.
float AudioSystem::VoiceTime(VoiceId id) const {
  const Impl::Voice* v = impl_->Find(id);
  if (!v || !v->playing) return 0;
  if (v->audible) {
    ALfloat t = 0;
    alGetSourcef(v->source, AL_SEC_OFFSET, &t);
    return t;
  }
  return static_cast<float>(v->simTime);
}

// Paused and silent voices count too, as both still have playing set.
size_t AudioSystem::ActiveVoiceCount() const {
  size_t n = 0;
  for (auto& v : impl_->voices) n += v.used && v.playing;
  return n;
}

// ---------------------------------------------------------------- components

void AudioSystem::AddListener(AudioListener* listener) {
  auto& l = impl_->listeners;
  // Removing it first means a listener added again moves to the end and becomes the active one,
  // without being listed twice.
  std::erase(l, listener);
  l.push_back(listener);
  if (l.size() == 2) Log::Warning("More than one audio listener is enabled; the newest one hears");
}

void AudioSystem::RemoveListener(AudioListener* listener) { std::erase(impl_->listeners, listener); }

AudioListener* AudioSystem::ActiveListener() const {
  return impl_->listeners.empty() ? nullptr : impl_->listeners.back();
}

void AudioSystem::AddSource(AudioSource* source) {
  auto& s = impl_->sources;
  if (std::find(s.begin(), s.end(), source) == s.end()) s.push_back(source);
}

void AudioSystem::RemoveSource(AudioSource* source) { std::erase(impl_->sources, source); }

// ---------------------------------------------------------------- frame

void AudioSystem::Render() {
  Impl& m = *impl_;
  // Unscaled, so that slowing game time doesn't slow silent voices, the capture or the limiter.
  // Without a runtime no time passes.
  const double dt = Runtime::Exists() ? Time::UnscaledDeltaTime() : 0.0;

  // Captured, the frame's time of sound is mixed now, with the settings the
  // voices had during the frame; their states below then see it played.
  if (m.renderSamples && dt > 0) {
    // Carries the fraction of a frame over, so rounding doesn't make the capture drift from game
    // time: when 735.6 frames are owed, 735 are mixed and 0.6 waits for the next call.
    m.captureDebt += dt * kCaptureRate;
    const auto frames = static_cast<size_t>(m.captureDebt);
    m.captureDebt -= static_cast<double>(frames);
    const size_t at = m.captured.size();
    m.captured.resize(at + 2 * frames);
    Mix(m.captured.data() + at, frames);
  }

  if (m.device) {
    // With no listener enabled, the last position and orientation stay in force.
    if (AudioListener* l = ActiveListener()) {
      const Transform* t = l->GetTransform();
      const Vec3 p = t->Position(), f = t->Forward(), u = t->Up();
      alListener3f(AL_POSITION, 0, 0, 0);
      const ALfloat orientation[6] = {Al(f.x), Al(f.y), Al(-f.z), Al(u.x), Al(u.y), Al(-u.z)};
      alListenerfv(AL_ORIENTATION, orientation);
      if (p != m.listenerPosition) {
        // Sources placed by hand (not by an AudioSource) keep their world place.
        m.listenerPosition = p;
        for (auto& v : m.voices)
          if (v.used && v.source && v.params.spatial) m.PlaceSpatial(v);
      }
    }
  }

  for (auto& v : m.voices) {
    if (!v.used || !v.playing || v.paused || m.paused) continue;
    if (v.audible) {
      ALint state = AL_STOPPED;
      alGetSourcei(v.source, AL_SOURCE_STATE, &state);
      // Only a source that ran to its end reports AL_STOPPED. One that was never started is
      // AL_INITIAL and is left alone.
      if (state == AL_STOPPED) m.Finish(v);
    } else {
      v.simTime += dt * static_cast<double>(std::clamp(v.params.pitch, 0.01f, 10.0f));
      const double length = v.clip->Length();
      if (v.simTime >= length) {
        // Keeps the overshoot instead of restarting at 0, also when a long frame spans several
        // loops: 5.3 s into a 2 s clip becomes 1.3 s.
        if (v.loop) v.simTime = std::fmod(v.simTime, length);
        else m.Finish(v);
      }
    }
  }

  const std::vector<AudioSource*> sources = m.sources;  // a sync may not add or remove, but be safe
  for (AudioSource* s : sources) s->SyncVoices(*this);
  if (m.device) m.UpdateLimiter(dt);

  if (m.device) m.PurgeBuffers();
}

}  // namespace Engine

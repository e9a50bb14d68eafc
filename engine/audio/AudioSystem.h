#pragma once
// The audio service: the sound device (OpenAL Soft), the clips' buffers and the
// voices that play them. Without a device it plays silently: voices still start,
// advance with time and pitch, and finish, so game logic behaves the same.
//
// Each frame, after LateUpdate, the service moves the listener to the active
// AudioListener, hands every enabled AudioSource's settings to its voices and
// retires the voices that finished.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Runtime.h"

namespace Engine {

class AudioListener;
class AudioSource;

class AudioSystem final : public RuntimeSystem {
 public:
  // After the game has moved its objects for the frame.
  static constexpr int kSystemOrder = 900;

  // Whether services created from now on try to open the sound device
  // (headless runs ask for silence). On by default.
  static void SetDeviceEnabled(bool enabled);

  // Offline capture: services created from now on mix into memory through
  // OpenAL Soft's loopback device instead of playing to a device. Each Render
  // mixes the frame's unscaled time of sound (stereo float at kCaptureRate),
  // so a run hears exactly what a player would, at any speed. Off by default.
  static void SetCaptureEnabled(bool enabled);
  static constexpr int kCaptureRate = 44100;

  AudioSystem();
  ~AudioSystem() override;

  bool HasDevice() const;
  bool IsCapturing() const;
  // Capture only: mixes the given number of sample frames now into out
  // (interleaved left, right), without keeping them.
  void Mix(float* out, size_t frames);
  // Capture only: what the frames have mixed so far (interleaved left, right).
  const std::vector<float>& Captured() const;
  void ClearCapture();
  const std::string& DeviceName() const;
  float MasterVolume() const;
  void SetMasterVolume(float volume);

  // Pauses every voice (the app in the background); voices started meanwhile
  // wait too. Each voice's own pause is kept apart and holds after resuming.
  void SetPaused(bool paused);
  bool Paused() const;

  // The master limiter: from what each playing voice's clip holds next (its
  // peaks over the coming kLimiterLookAhead, at its gain and distance), the
  // gain that keeps their sum under kLimiterCeiling. It drops at once and
  // recovers over kLimiterRelease. 1 while nothing would clip.
  static constexpr float kLimiterCeiling = 0.98f;  ///< the sum of peaks is already an upper bound
  static constexpr float kLimiterLookAhead = 0.1f;  ///< (s) covers a slow frame
  static constexpr float kLimiterRelease = 0.3f;    ///< (s) time constant of the recovery
  float LimiterGain() const;

  // ---- voices: one sound playing at a time each. Ids stay harmless once released.
  using VoiceId = uint64_t;
  struct VoiceParams {
    float gain = 1;
    float pitch = 1;
    bool spatial = false;     ///< positioned in the world rather than at the listener
    Vec3 position{0};         ///< world position (m), when spatial
    float minDistance = 1;    ///< full volume inside this distance (m)
    float maxDistance = 500;  ///< no further attenuation beyond (m)
  };
  VoiceId CreateVoice();
  void ReleaseVoice(VoiceId id);
  // Plays the clip from its start; an empty or missing clip stops the voice.
  void StartVoice(VoiceId id, AudioClipPtr clip, bool loop);
  void StopVoice(VoiceId id);
  void SetVoicePaused(VoiceId id, bool paused);
  void SetVoiceLoop(VoiceId id, bool loop);
  void SetVoiceParams(VoiceId id, const VoiceParams& params);
  bool VoicePlaying(VoiceId id) const;  // started and not finished or stopped (paused counts)
  bool VoicePaused(VoiceId id) const;
  // Position in the clip (s).
  float VoiceTime(VoiceId id) const;
  size_t ActiveVoiceCount() const;

  // ---- components
  void AddListener(AudioListener* listener);
  void RemoveListener(AudioListener* listener);
  // The most recently enabled listener, or null.
  AudioListener* ActiveListener() const;
  void AddSource(AudioSource* source);
  void RemoveSource(AudioSource* source);

  void Render() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Engine

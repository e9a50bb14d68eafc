/*
 * Turns the player's motion into step sounds. Every frame on foot adds the scaled distance covered
 * to a timer; once that passes the period on the ground, one clip plays and a new random stride
 * factor is drawn for the next step. The clip list is picked by the name of the collider in the
 * controller's latest ground hit.
 */
#include "game/player/Footsteps.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "game/player/FPSController.h"

namespace Rustwind {

using namespace Engine;

void Footsteps::SetController(FPSController* controller) { _controller = controller; }

void Footsteps::Awake() {
  if (!_audio) _audio = GetComponentInChildren<AudioSource>(true);
  if (!_controller) _controller = GetComponentInParent<FPSController>(true);
  if (!_audio || !_controller)
    Log::Warning("[Footsteps] {}: no {} found, no steps will sound", GetGameObject()->Name(),
                 _audio ? "FPSController" : "AudioSource");
}

const std::vector<AudioClipPtr>& Footsteps::ClipsFor(std::string_view groundName) const {
  for (const FootstepSurface& s : _surfaces)
    if (!s.Ground.empty() && groundName.find(s.Ground) != std::string_view::npos) return s.Clips;
  return _clips;
}

void Footsteps::Update() {
  const FPSController* player = _controller.Get();
  if (!player) return;
  const Rigidbody* body = player->Body();
  // Seated, the body rides the car: it is not walking, whatever it reports.
  if (!body || player->IsInCar) return;
  // Distance also builds up in the air, so a long enough jump sounds a step on the first grounded
  // frame after it.
  _distanceTimer += glm::length(body->Velocity()) * _speedMultiplier * Time::DeltaTime() * _currentDstMultiplier;
  if (_distanceTimer > _distancePeriod && player->IsGrounded()) {
    _distanceTimer = 0;
    PlayStep();
  }
}

void Footsteps::PlayStep() {
  const FPSController* player = _controller.Get();
  const Collider* ground = player->GroundHit().collider.Get();
  const std::vector<AudioClipPtr>& clips = ClipsFor(ground ? std::string_view(ground->GetGameObject()->Name()) : "");
  // The timer is already back at zero here, so a silent ground is tried again only after another
  // full period.
  if (clips.empty()) {
    if (!_warnedNoClips) Log::Warning("[Footsteps] {}: no step clips for this ground", GetGameObject()->Name());
    _warnedNoClips = true;
    return;
  }
  ++index;
  // The position is shared by all clip lists: going from 4 in a list of five to a list of two
  // gives 5, which wraps to 0.
  if (index < 0 || index >= static_cast<int32_t>(clips.size())) index = 0;
  _lastClip = clips[static_cast<size_t>(index)];
  if (AudioSource* audio = _audio.Get(); audio && _lastClip) {
    audio->SetPitch(Random::Range(_randomPitchMultiplier.x, _randomPitchMultiplier.y));
    audio->PlayOneShot(_lastClip, Random::Range(_randomVolumeMultiplier.x, _randomVolumeMultiplier.y));
  }
  _currentDstMultiplier = Random::Range(_randomDstMultiplier.x, _randomDstMultiplier.y);
}

}  // namespace Rustwind

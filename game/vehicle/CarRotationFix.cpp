/*
 * Freezes or thaws the car's body each frame by its distance from the player, and starts a
 * recovery when the car has tipped past its side. _autoFixEnabled gates recoveries: Awake and
 * Start set it from the spawner, and the segment events keep it up to date for the cell under the
 * car. Update and a segment load both go through RequestFix, where _isFixing keeps a second
 * routine from starting.
 */
#include "game/vehicle/CarRotationFix.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/input/PlayerInput.h"
#include "game/player/FPSController.h"
#include "game/world/SegmentSpawner.h"

namespace Rustwind {

using namespace Engine;

namespace {

// Normalised linear blend along the shorter arc.
Quat Nlerp(const Quat& a, Quat b, float t) {
  // A quaternion and its negative are the same rotation; flipping one picks the shorter way round.
  if (glm::dot(a, b) < 0) b = -b;
  const Quat q(Math::Lerp(a.w, b.w, t), Math::Lerp(a.x, b.x, t), Math::Lerp(a.y, b.y, t), Math::Lerp(a.z, b.z, t));
  // Blending shortens a quaternion: halfway between rotations 90 degrees apart its length is about
  // 0.92, and a rotation needs length 1.
  return glm::normalize(q);
}

}  // namespace

void CarRotationFix::Awake() {
  if (!_body) _body = GetComponent<Rigidbody>();
  // Without a spawner the authored value stays.
  if (SegmentSpawner* spawner = SegmentSpawner::Instance()) _autoFixEnabled = spawner->IsSegmentActive(CurrentCell());
  const IVec2 cell = CurrentCell();
  Log::Info(fmt::format("[CarRotationFix] Cell ({}, {}), auto fix {}", cell.x, cell.y, _autoFixEnabled));
}

void CarRotationFix::Start() {
  // A motorcycle is made while its segment is being created, before the
  // streamer lists that segment: look again once the frame has begun.
  if (!_autoFixEnabled)
    if (SegmentSpawner* spawner = SegmentSpawner::Instance()) _autoFixEnabled = spawner->IsSegmentActive(CurrentCell());
  if (_player) return;
  // With no player found, Update never freezes or thaws and only looks for a capsized car.
  if (PlayerInput* input = PlayerInput::Instance()) _player = input->Player();
}

void CarRotationFix::OnEnable() {
  SegmentSpawner::OnSegmentLoaded.Add(this, &CarRotationFix::OnSegmentLoaded);
  SegmentSpawner::OnSegmentUnloaded.Add(this, &CarRotationFix::OnSegmentUnloaded);
}

void CarRotationFix::OnDisable() {
  // The events are static and outlive the car, so each Add in OnEnable needs its Remove here.
  SegmentSpawner::OnSegmentLoaded.Remove(this, &CarRotationFix::OnSegmentLoaded);
  SegmentSpawner::OnSegmentUnloaded.Remove(this, &CarRotationFix::OnSegmentUnloaded);
}

IVec2 CarRotationFix::CurrentCell() const {
  const Vec3 p = GetTransform()->Position();
  if (SegmentSpawner* spawner = SegmentSpawner::Instance()) return spawner->CellOf(p);
  // Without a spawner, cells are 50 units wide: x = 120 falls in cell 2.
  return IVec2(static_cast<int>(p.x / 50.0f), static_cast<int>(p.z / 50.0f));
}

void CarRotationFix::OnSegmentUnloaded(IVec2 cell) {
  if (cell == CurrentCell()) _autoFixEnabled = false;
}

void CarRotationFix::OnSegmentLoaded(Segment* segment) {
  if (!segment || segment->GridPos != CurrentCell()) return;
  _autoFixEnabled = true;
  // Must follow the flag, which RequestFix tests. The tilt is not checked here, so a car that
  // merely leans is levelled too.
  RequestFix();
}

void CarRotationFix::Update() {
  Rigidbody* body = _body.Get();
  if (!body) return;
  if (FPSController* player = _player.Get()) {
    const Vec3 d = player->GetTransform()->Position() - GetTransform()->Position();
    // Distances are compared squared: 30 m gives 900 and freezes, 20 m gives 400 and does not.
    if (glm::dot(d, d) > kFreezeDistanceSq) {
      if (body->IsKinematic()) return;
      Log::Info("[CarRotationFix] Player too far, freezing");
      Freeze(body);
      return;
    }
    if (body->IsKinematic()) {
      Log::Info("[CarRotationFix] Player near, unfreezing");
      Thaw(body);
    }
  }
  // Without a player nothing above thaws the body, and a kinematic one is not righted.
  if (body->IsKinematic()) return;
  // Positive once the tilt passes 90 degrees: 100 degrees gives about 0.17. A car exactly on its
  // side gives 0 and is left alone.
  if (glm::dot(GetTransform()->Up(), -Math::kUp) > 0) RequestFix();
}

void CarRotationFix::Freeze(Rigidbody* body) {
  if (!body) return;
  // Speed and spin are cleared so that the car does not take up its old motion when thawed.
  body->SetVelocity(Vec3(0));
  body->SetAngularVelocity(Vec3(0));
  body->SetIsKinematic(true);
  body->SetEnabled(false);
}

void CarRotationFix::Thaw(Rigidbody* body) {
  if (!body) return;
  body->SetEnabled(true);
  body->SetIsKinematic(false);
}

void CarRotationFix::RequestFix() {
  if (!_autoFixEnabled || _isFixing || !_body) return;
  StartRoutine(FixRoutine());
}

Routine CarRotationFix::FixRoutine() {
  _isFixing = true;
  float timer = 0;
  // With a duration of 0 the loop would not run at all and the car would stay as it lies. At 0.01,
  // a 16 ms frame gives a blend of 1 and rights it in one step.
  _fixDuration = std::max(_fixDuration, 0.01f);
  if (Rigidbody* body = _body.Get()) {
    body->AddForce(Math::kUp * _fixUpForce, ForceMode::Force);
    body->SetAngularVelocity(Vec3(0));
  }
  // Read once before turning; pitch and roll are dropped. A heading of -90 becomes 270.
  const float heading = Math::Repeat(Math::EulerAngles(GetTransform()->Rotation()).y, 360.0f);
  const Quat target = Math::Euler(0, heading, 0);
  while (timer < _fixDuration) {
    Rigidbody* body = _body.Get();
    if (!body) break;
    timer += Time::DeltaTime();
    // Each blend starts from the current rotation, not the first one, so the turn gathers pace:
    // steps at 0.25 and 0.5 of the time leave about 0.375 of the way. The last step has a blend of
    // 1 and lands on the target.
    body->SetRotation(Nlerp(body->Rotation(), target, Math::Clamp01(timer / _fixDuration)));
    co_await NextFrame{};
  }
  _isFixing = false;
}

}  // namespace Rustwind

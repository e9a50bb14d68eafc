#pragma once
// Plays the first-person player with keys and mouse only: from the game's
// state it works out the mouse movement that turns the view toward a point
// and the keys that walk him to one, and injects nothing but those events.

#include <cmath>
#include <functional>

#include "engine/input/Input.h"
#include "game/player/FPSController.h"
#include "tests/e2e/GameRun.h"

namespace E2E {

// How far the player's view is off a point (degrees): in all, and about the vertical only.
inline float ViewAimError(const FPSController* player, const Vec3& point) {
  const Transform* eye = player->Camera()->GetTransform();
  return glm::degrees(
      std::acos(Math::Clamp(glm::dot(eye->Forward(), glm::normalize(point - eye->Position())), -1, 1)));
}
inline float ViewYawError(const FPSController* player, const Vec3& point) {
  const Vec3 d = glm::inverse(player->GetTransform()->Rotation()) * (point - player->Camera()->GetTransform()->Position());
  return std::fabs(glm::degrees(std::atan2(d.x, d.z)));
}

struct PlayerBot {
  GameRun& game;
  FPSController* player;
  // Pace: the share of the remaining turn one frame of mouse closes, and the
  // frames spent looking about before each aim (finding the thing). The
  // defaults play fast; a human pace is slower on both.
  float lookShare = 0.3f;
  int findFrames = 0;

  Transform* Eye() const { return player->Camera()->GetTransform(); }

  // One frame of mouse movement closing 30 % of the way to looking at the
  // point; with a pitch given (degrees, positive looks down) only the yaw
  // follows the point.
  void Look(const Vec3& point, const float* pitchOverride = nullptr) {
    const Vec3 d = glm::inverse(player->GetTransform()->Rotation()) * (point - Eye()->Position());
    const float yawError = glm::degrees(std::atan2(d.x, d.z));
    const float pitch = pitchOverride ? *pitchOverride : glm::degrees(std::atan2(-d.y, glm::length(Vec2(d.x, d.z))));
    const float degreesPerPixel = 0.1f * 2.0f * player->Sensitivity();
    game.Input().InjectMouseDelta(Vec2(yawError, -(pitch - player->Pitch())) * (lookShare / degreesPerPixel));
  }
  float AimError(const Vec3& point) const { return ViewAimError(player, point); }
  float YawError(const Vec3& point) const { return ViewYawError(player, point); }

  // Turns until the view rests on the point (asked again every frame: it may
  // move), then lets the prompt fade in.
  void AimAt(const std::function<Vec3()>& point, int settle = 10) {
    game.Frames(findFrames);
    int still = 0;
    for (int i = 0; i < 1200 && still < 5; ++i) {
      if (AimError(point()) > 0.3f) {
        Look(point());
        still = 0;
      } else {
        ++still;
      }
      game.Frames(1);
    }
    game.Frames(settle);
  }
  void AimAt(const Vec3& point, int settle = 10) {
    AimAt([point] { return point; }, settle);
  }
  // Turns about the vertical only, holding the view's pitch.
  void TurnTo(const std::function<Vec3()>& point, float pitch) {
    for (int i = 0; i < 400 && (YawError(point()) > 1.0f || std::fabs(player->Pitch() - pitch) > 1.0f); ++i) {
      Look(point(), &pitch);
      game.Frames(1);
    }
  }

  // Walks (W, steering by mouse) to the point on the ground, looking at the
  // given pitch; false when he did not get there within the time.
  bool WalkTo(const std::function<Vec3()>& goal, float pitch = 0, float within = 0.35f) {
    bool there = false;
    for (int i = 0; i < 60 * 25 && !there; ++i) {
      const Vec3 g = goal();
      const Vec3 at = player->GetTransform()->Position();
      there = glm::length(Vec2(g.x - at.x, g.z - at.z)) < within;
      if (there) break;
      const Vec3 level(g.x, Eye()->Position().y, g.z);
      Look(level, &pitch);
      game.Key(KeyCode::W, YawError(level) < 20);
      game.Frames(1);
    }
    game.Key(KeyCode::W, false);
    game.Frames(20);
    return there;
  }
  bool WalkTo(const Vec3& goal, float pitch = 0) {
    return WalkTo([goal] { return goal; }, pitch);
  }

  void Press(KeyCode key) {
    game.Key(key, true);
    game.Frames(1);
    game.Key(key, false);
    game.Frames(5);
  }
  void PressF() { Press(KeyCode::F); }
};

}  // namespace E2E

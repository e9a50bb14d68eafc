/*
 * Turns a run into one line of text from a marked start position, the frame times gathered along
 * the way, and the player and car as they are when the line is built. A missing player, car or
 * mark gives zeros instead of an error.
 */
#include "app/RunSummary.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "game/input/PlayerInput.h"
#include "game/player/FPSController.h"
#include "game/vehicle/CarConditionsV2.h"
#include "game/vehicle/CarControllerV2.h"

namespace App {

namespace {

const Rustwind::FPSController* Player() { return Rustwind::FPSController::Instance(); }

// The car whose seat the player is in, or null.
const Rustwind::CarControllerV2* SeatedCar() {
  const Rustwind::PlayerInput* input = Rustwind::PlayerInput::Instance();
  return input ? input->CurrentCar() : nullptr;
}

}  // namespace

void RunSummary::MarkStart() {
  const Rustwind::FPSController* player = Player();
  started_ = player != nullptr;
  if (player) startX_ = player->GetTransform()->Position().x;
}

std::string RunSummary::Line() const {
  float distance = 0;
  // Net travel, not path length: from x 100 out to 160 and back to 90 gives 10. Without a mark
  // startX_ is no real start, so the distance stays 0.
  if (const Rustwind::FPSController* player = Player(); player && started_)
    distance = std::abs(player->GetTransform()->Position().x - startX_);
  float speed = 0, fuel = 0;
  if (const Rustwind::CarControllerV2* car = SeatedCar()) {
    speed = car->GetSpeedKmH();
    // A car without conditions still reports its speed, with fuel 0.
    if (const Rustwind::CarConditionsV2* c = car->Conditions()) fuel = c->Fuel;
  }
  return fmt::format(
      "summary frames={} time_s={:.3f} distance_m={:.2f} speed_kmh={:.2f} car_fuel={:.3f} "
      "frame_ms_median={:.3f} frame_ms_p99={:.3f} frame_ms_max={:.3f}",
      frameMs_.Count(), Engine::Time::UnscaledTime(), distance, speed, fuel, frameMs_.Quantile(0.5),
      frameMs_.Quantile(0.99), frameMs_.Max());
}

}  // namespace App

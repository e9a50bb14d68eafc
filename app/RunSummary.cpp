#include "app/RunSummary.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "game/input/PlayerInput.h"
#include "game/player/FPSController.h"
#include "game/vehicle/CarConditionsV2.h"
#include "game/vehicle/CarControllerV2.h"
#include "game/vehicle/CarInteractable.h"

namespace App {

namespace {

const Rustwind::FPSController* Player() { return Rustwind::FPSController::Instance(); }

// The car whose seat the player is in, or null.
const Rustwind::CarControllerV2* SeatedCar() {
  const Rustwind::PlayerInput* input = Rustwind::PlayerInput::Instance();
  const Rustwind::CarInteractable* seat = input ? input->CurrentSeat() : nullptr;
  return seat ? seat->Car() : nullptr;
}

}  // namespace

void RunSummary::MarkStart() {
  const Rustwind::FPSController* player = Player();
  started_ = player != nullptr;
  if (player) startX_ = player->GetTransform()->Position().x;
}

double RunSummary::Median(std::vector<double> v) {
  if (v.empty()) return 0;
  const size_t mid = v.size() / 2;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid), v.end());
  if (v.size() % 2 == 1) return v[mid];
  const double upper = v[mid];
  const double lower = *std::max_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid));
  return (lower + upper) / 2;
}

double RunSummary::Percentile99(std::vector<double> v) {
  if (v.empty()) return 0;
  // Nearest rank: the smallest value at or above 99 % of the frames.
  const size_t rank = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(v.size())));
  const size_t at = std::max<size_t>(rank, 1) - 1;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(at), v.end());
  return v[at];
}

std::string RunSummary::Line() const {
  float distance = 0;
  if (const Rustwind::FPSController* player = Player(); player && started_)
    distance = std::abs(player->GetTransform()->Position().x - startX_);
  float speed = 0, fuel = 0;
  if (const Rustwind::CarControllerV2* car = SeatedCar()) {
    speed = car->GetSpeedKmH();
    if (const Rustwind::CarConditionsV2* c = car->Conditions()) fuel = c->Fuel;
  }
  return fmt::format("summary frames={} time_s={:.3f} distance_m={:.2f} speed_kmh={:.2f} car_fuel={:.3f} "
                     "frame_ms_median={:.3f} frame_ms_p99={:.3f}",
                     frameMs_.size(), Engine::Time::UnscaledTime(), distance, speed, fuel, Median(frameMs_),
                     Percentile99(frameMs_));
}

}  // namespace App

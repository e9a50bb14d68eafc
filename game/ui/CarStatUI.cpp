#include "game/ui/CarStatUI.h"

#include <fmt/format.h>

#include "game/input/PlayerInput.h"
#include "game/localization/LocalizationManager.h"
#include "game/player/FPSController.h"
#include "game/ui/UiFormat.h"
#include "game/vehicle/CarConditionsV2.h"
#include "game/vehicle/CarControllerV2.h"

namespace Rustwind {

namespace {
std::string Tr(std::string_view key) {
  LocalizationManager* words = LocalizationManager::Instance();
  return words ? words->Translate(key) : std::string();
}
}  // namespace

std::string CarStatUI::InfoText(float speedKmh, float fuel) {
  return fmt::format("{0} {1}{2}<br>", Tr("speed"), UiFormat::F(speedKmh, 2), Tr("kmh")) +
         fmt::format("{0}: {1} <br>", Tr("fuel"), UiFormat::N(fuel, 1));
}

void CarStatUI::FetchPlayer() {
  PlayerInput* router = PlayerInput::Instance();
  _player = router ? router->Player() : nullptr;
}

void CarStatUI::OnEnable() {
  if (!_player) FetchPlayer();
}

void CarStatUI::Update() {
  FPSController* player = _player.Get();
  if (!player) {
    FetchPlayer();
    return;
  }
  _controller = player->Car();
  CarControllerV2* car = _controller.Get();
  // A car destroyed under the player reads as no car, the same as leaving it.
  const bool hasCar = car != nullptr;
  if (car != _lastController.Get() || hasCar != _hadCar) {
    _hadCar = hasCar;
    if (auto* label = _infoText.Get()) label->SetEnabled(hasCar);
  }
  if (car) {
    const CarConditionsV2* conditions = car->Conditions();
    if (auto* label = _infoText.Get()) label->SetText(InfoText(car->GetSpeedKmH(), conditions ? conditions->Fuel : 0));
  }
  _lastController = car;
}

}  // namespace Rustwind

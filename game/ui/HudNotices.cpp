/*
 * Turns the player's food and car state into a pulsing food bar and two notice lines, every frame.
 * Update reaches the player through the input router and reduces the food to a word key, which
 * decides both the bar's colour and the hunger line; the ignition line depends on the car alone.
 * Awake has to come first, as it records the bar's normal colour and hides both notices.
 */
#include "game/ui/HudNotices.h"

#include <cmath>

#include "game/input/PlayerInput.h"
#include "game/localization/LocalizationManager.h"
#include "game/player/FPSController.h"
#include "game/player/PlayerStateController.h"
#include "game/vehicle/CarConditionsV2.h"
#include "game/vehicle/CarControllerV2.h"

namespace Rustwind {

using namespace Engine;

namespace {
// Without a word table the key itself is shown, so the line reads "hungry" rather than staying
// blank.
std::string NoticeText(std::string_view key) {
  LocalizationManager* words = LocalizationManager::Instance();
  return words ? words->Translate(key) : std::string(key);
}

// A notice is the label's panel: its parent object, or the label's own.
GameObject* Panel(UI::Text* label) {
  // The parent should hold this notice only: whatever else sits under it is hidden and shown along
  // with the label.
  if (!label) return nullptr;
  Transform* parent = label->GetTransform()->Parent();
  return parent ? parent->GetGameObject() : label->GetGameObject();
}

bool Shown(UI::Text* label) {
  GameObject* panel = Panel(label);
  return panel && panel->ActiveSelf();
}

void Show(UI::Text* label, bool shown) {
  if (GameObject* panel = Panel(label); panel && panel->ActiveSelf() != shown) panel->SetActive(shown);
}
}  // namespace

// Starving wins over the food level. The bound is exclusive: with warnBelow at 25, food 24.9 gives
// "hungry" and 25 gives "".
std::string_view HudNotices::HungerKey(float food, float warnBelow, bool starving) {
  if (starving) return "starving";
  if (food < warnBelow) return "hungry";
  return "";
}

void HudNotices::Awake() {
  // Must be read before the first pulse, since Update overwrites the image's colour and a blended
  // one would become the base.
  if (UI::Image* fill = _foodFill.Get()) _fillColor = fill->color;
  _vitals = FindObjectOfType<PlayerStateController>(true);
  Show(_hungerText.Get(), false);
  Show(_ignitionText.Get(), false);
}

void HudNotices::Update() {
  PlayerInput* router = PlayerInput::Instance();
  FPSController* player = router ? router->Player() : nullptr;
  if (!player) return;

  const PlayerStateController* vitals = _vitals.Get();
  const bool starving = vitals ? vitals->IsStarving() : player->Food() <= 0.01f;
  const std::string_view key = HungerKey(player->Food(), _warnBelow, starving);
  // The bar pulses between its colour and the warning colour, faster when starving.
  if (UI::Image* fill = _foodFill.Get()) {
    if (key.empty()) {
      fill->color = _fillColor;
    } else {
      const double rate = starving ? 8.0 : 4.0;
      // Maps the sine from -1..1 to a blend of 0..1. Rate 8 gives a pulse about every 0.79
      // seconds, rate 4 one about every 1.57.
      const float t = static_cast<float>(0.5 + 0.5 * std::sin(Time::UnscaledTime() * rate));
      fill->color = glm::mix(_fillColor, _warnColor, t);
    }
  }
  if (UI::Text* label = _hungerText.Get()) {
    // The remembered key starts as "-", which HungerKey does not return, so the first pass always
    // sets the panel.
    if (_hungerShown != key) {
      _hungerShown = std::string(key);
      if (!key.empty()) label->SetText(NoticeText(key));
      Show(label, !key.empty());
    }
  }

  // Seated in a car that could start but does not run: say how to start it.
  CarControllerV2* car = player->IsInCar ? player->Car() : nullptr;
  const CarConditionsV2* conditions = car ? car->Conditions() : nullptr;
  const bool engineOff = conditions && !conditions->IsStarted() && conditions->CanStart();
  if (UI::Text* label = _ignitionText.Get()) {
    if (engineOff && !Shown(label)) label->SetText(NoticeText("ignitionHint"));
    Show(label, engineOff);
  }
}

}  // namespace Rustwind

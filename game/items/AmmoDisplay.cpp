/*
 * Drives the ammo label. The gun taken in hand sets itself as source and calls Show, its counts
 * then arrive through UpdateUI, and Panel reads that gun directly. Without a label the calls that
 * touch it do nothing.
 */
#include "game/items/AmmoDisplay.h"

#include <fmt/format.h>

#include "game/interaction/InteractionHandlers.h"

namespace Rustwind {

using namespace Engine;

void AmmoDisplay::Awake() { Hide(); }

void AmmoDisplay::Show() {
  if (UI::Text* text = _text.Get()) text->GetGameObject()->SetActive(true);
}

void AmmoDisplay::Hide() {
  if (UI::Text* text = _text.Get()) text->GetGameObject()->SetActive(false);
}

std::string AmmoDisplay::Format(int ammoMagazine, int ammoTotal) {
  return fmt::format("{0}/{1} {2}", ammoMagazine, ammoTotal, TranslateWord("ammo"));
}

void AmmoDisplay::UpdateUI(int ammoMagazine, int ammoTotal) {
  if (UI::Text* text = _text.Get()) text->SetText(Format(ammoMagazine, ammoTotal));
}

std::optional<WeaponPanelData> AmmoDisplay::Panel() const {
  // Built anew on each call, so it follows the gun even between UpdateUI calls.
  if (const Gun* gun = _source.Get()) return gun->PanelData();
  return std::nullopt;
}

}  // namespace Rustwind

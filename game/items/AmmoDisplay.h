#pragma once
// The small head-up label with the held gun's magazine and reserve, e.g.
// "9/27 ammo". Hidden until a gun is taken into the hand.

#include <optional>

#include "engine/core/Engine.h"
#include "engine/ui/Text.h"
#include "game/core/SceneSingleton.h"
#include "game/items/Gun.h"

namespace Rustwind {

class AmmoDisplay : public SceneSingleton<AmmoDisplay> {
  RW_COMPONENT(AmmoDisplay)
 public:
  void Show();
  void Hide();
  void UpdateUI(int ammoMagazine, int ammoTotal);
  // "{0}/{1} {2}": magazine, reserve and the word for "ammo".
  static std::string Format(int ammoMagazine, int ammoTotal);

  // The gun whose counts the label shows (the one in hand), else null.
  Gun* Source() const { return _source.Get(); }
  void SetSource(Gun* gun) { _source = gun; }
  // The weapon panel's data for the head-up display; empty with no gun in hand.
  std::optional<WeaponPanelData> Panel() const;

  Engine::UI::Text* Label() const { return _text.Get(); }

  static void Reflect(Engine::FieldList<AmmoDisplay>& f) { f.Add("_text", &AmmoDisplay::_text); }

 protected:
  void Awake() override;

 private:
  Engine::Ref<Engine::UI::Text> _text;
  Engine::Ref<Gun> _source;
};

}  // namespace Rustwind

#pragma once
// A line on the head-up display while the game cannot save: from a failed
// write until a write succeeds again, the player knows progress is not kept.

#include "engine/core/Engine.h"
#include "engine/ui/Text.h"

namespace Rustwind {

class SaveNoticeUI : public Engine::Component {
  RW_COMPONENT(SaveNoticeUI)
 public:
  static void Reflect(Engine::FieldList<SaveNoticeUI>& f) { f.Add("_text", &SaveNoticeUI::_text); }
  bool Showing() const { return _showing; }

 protected:
  void Update() override;

 private:
  Engine::Ref<Engine::UI::Text> _text;
  bool _showing = false;
};

}  // namespace Rustwind

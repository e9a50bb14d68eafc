#pragma once
// A text label placed in the world (names over objects, prompts), drawn facing
// the camera. Implements the same label interface as screen labels.

#include <string>

#include "engine/core/Component.h"
#include "engine/ui/ITextLabel.h"

namespace Engine {

class WorldLabel : public Component, public UI::ITextLabel {
  RW_COMPONENT(WorldLabel)
 public:
  static void Reflect(FieldList<WorldLabel>& f) {
    f.Add("_text", &WorldLabel::_text);
    f.Add("_color", &WorldLabel::_color);
    f.Add("_size", &WorldLabel::_size);
    f.Add("_billboard", &WorldLabel::_billboard);
  }
  ~WorldLabel() override;

  void SetText(std::string_view text) override { _text = std::string(text); }
  const std::string& GetText() const override { return _text; }
  Color GetColor() const { return _color; }
  void SetColor(const Color& c) { _color = c; }
  float Size() const { return _size; }  ///< line height (m)
  void SetSize(float s) { _size = s; }
  bool Billboard() const { return _billboard; }
  void SetBillboard(bool b) { _billboard = b; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::string _text;
  Color _color{1.0f};
  float _size = 0.3f;
  bool _billboard = true;
};

}  // namespace Engine

#pragma once
// A text label as translated-text components see it: screen labels and world
// labels both implement it.

#include <string>
#include <string_view>

namespace Engine::UI {

class ITextLabel {
 public:
  virtual ~ITextLabel() = default;
  virtual void SetText(std::string_view text) = 0;
  virtual const std::string& GetText() const = 0;
};

}  // namespace Engine::UI

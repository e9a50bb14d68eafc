#pragma once
// A filled rectangle: solid colour or a picture (part of a UiImage), with
// optionally rounded corners.

#include <memory>

#include "engine/ui/Graphic.h"

namespace Engine::UI {

class Image : public Graphic {
  RW_COMPONENT(Image)
 public:
  std::shared_ptr<const UiImage> sprite;  // none: solid colour
  Vec4 uvRect{0, 0, 1, 1};                // part of the picture: x, y, width, height (0..1, top-left origin)
  float cornerRadius = 0.0f;              // canvas units
  int cornerSegments = 6;

  static void Reflect(FieldList<Image>& f) {
    Graphic::Reflect(f);
    f.Add("sprite", &Image::sprite);
    f.Add("uvRect", &Image::uvRect);
    f.Add("cornerRadius", &Image::cornerRadius);
  }

  void Populate(UiDrawContext& ctx) override;
};

}  // namespace Engine::UI

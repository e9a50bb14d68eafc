#pragma once
// A filled rectangle: solid colour or a picture (part of a UiImage), with
// optionally rounded corners.

#include <memory>

#include "engine/core/Texture.h"
#include "engine/ui/Graphic.h"

namespace Engine::UI {

class Image : public Graphic {
  RW_COMPONENT(Image)
 public:
  std::shared_ptr<const UiImage> sprite;  // none: solid colour
  Vec4 uvRect{0, 0, 1, 1};                // part of the picture: x, y, width, height (0..1, top-left origin)
  // A sprite cut from a decoded texture; when set it is drawn instead of
  // `sprite` (its pixels are copied for the renderer whenever the texture changes).
  std::shared_ptr<Engine::Sprite> textureSprite;
  float cornerRadius = 0.0f;  // canvas units
  int cornerSegments = 6;

  static void Reflect(FieldList<Image>& f) {
    Graphic::Reflect(f);
    f.Add("sprite", &Image::sprite);
    f.Add("uvRect", &Image::uvRect);
    f.Add("cornerRadius", &Image::cornerRadius);
    f.Add("textureSprite", &Image::textureSprite);
  }

  void Populate(UiDrawContext& ctx) override;

 private:
  // The picture to draw and its uv rectangle.
  const UiImage* Picture(Vec2& uv0, Vec2& uv1);
  std::shared_ptr<UiImage> converted_;
  const Texture2D* convertedFrom_ = nullptr;
  uint32_t convertedVersion_ = 0;
};

}  // namespace Engine::UI

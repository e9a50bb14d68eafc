/*
 * Turns a graphic's resolved rectangle into draw-list geometry, and tests screen points against
 * it. Populate drops invisible or empty rectangles, asks Picture for the image and its uv corners,
 * then adds one quad or a triangle fan with rounded corners. Picture keeps a converted copy of the
 * texture between calls and refreshes it only when the texture or its version differs.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace Engine::UI {

bool Graphic::HitTest(Vec2 screen) const {
  const RectTransform* rt = GetRectTransform();
  return rt && HitTest(screen, rt->LocalToScreen(), rt->Rect());
}

const UiImage* Image::Picture(Vec2& uv0, Vec2& uv1) {
  uv0 = Vec2(uvRect.x, uvRect.y);
  uv1 = Vec2(uvRect.x + uvRect.z, uvRect.y + uvRect.w);
  const Texture2D* tex = textureSprite ? textureSprite->texture.get() : nullptr;
  if (!tex || tex->Width() <= 0 || tex->Height() <= 0 ||
      tex->Pixels().size() < static_cast<size_t>(tex->Width()) * static_cast<size_t>(tex->Height()) * 4)
    return sprite.get();
  // The UiImage and its id survive later conversions; only the version goes up, marking the new
  // pixels.
  if (!converted_ || convertedFrom_ != tex || convertedVersion_ != tex->Version()) {
    if (!converted_) {
      converted_ = std::make_shared<UiImage>();
      converted_->id = UiImage::NewId();
    }
    converted_->width = tex->Width();
    converted_->height = tex->Height();
    converted_->rgba = tex->Pixels();
    ++converted_->version;
    convertedFrom_ = tex;
    convertedVersion_ = tex->Version();
  }
  // Sprite rectangles are in texture pixels from the bottom-left corner.
  const Engine::Rect& sr = textureSprite->rect;
  const float w = static_cast<float>(tex->Width()), h = static_cast<float>(tex->Height());
  // V is flipped, since uvs start at the top: y 20, height 30 in a texture 100 high gives v from
  // 0.5 to 0.8.
  uv0 = Vec2(sr.x / w, 1.0f - (sr.y + sr.height) / h);
  uv1 = Vec2((sr.x + sr.width) / w, 1.0f - sr.y / h);
  return converted_.get();
}

void Image::Populate(UiDrawContext& ctx) {
  const Color c = DrawColor(ctx.alpha);
  if (c.a <= 0.0f) return;
  const UiRect r = ctx.ScreenRect();
  // Also keeps uvAt below from dividing by zero.
  if (r.size.x <= 0 || r.size.y <= 0) return;
  Vec2 uv0, uv1;
  const UiImage* img = Picture(uv0, uv1);
  // Draw-list corners: top-left and bottom-right.
  const Vec2 tl = ctx.ToDraw(Vec2(r.min.x, r.Max().y));
  const Vec2 br = ctx.ToDraw(Vec2(r.Max().x, r.min.y));
  const float scale = std::abs(ctx.xf.scale.x);
  // At most half the shorter side, so corners never overlap: 40 units at scale 2 on 200x100 pixels
  // gives 50, not 80.
  const float radius = std::min(cornerRadius * scale, std::min(r.size.x, r.size.y) * 0.5f);
  if (radius < 0.5f) {
    ctx.list.AddQuad(img, ctx.clip, tl, br, uv0, uv1, c);
    return;
  }
  // Rounded: a convex outline fanned from the centre.
  const auto uvAt = [&](Vec2 p) { return uv0 + (uv1 - uv0) * ((p - tl) / (br - tl)); };
  const uint32_t base = ctx.list.Begin(img, ctx.clip);
  const Vec2 centre = (tl + br) * 0.5f;
  ctx.list.vertices.push_back({centre, uvAt(centre), c});
  const int segs = std::clamp(cornerSegments, 1, 32);
  const Vec2 centres[4] = {{br.x - radius, tl.y + radius},
                           {br.x - radius, br.y - radius},
                           {tl.x + radius, br.y - radius},
                           {tl.x + radius, tl.y + radius}};
  // With y down, -90 degrees points up, so the arcs run top-right, bottom-right, bottom-left,
  // top-left; centres must keep that order.
  for (int corner = 0; corner < 4; ++corner) {
    const float start = -Math::kPi * 0.5f + static_cast<float>(corner) * Math::kPi * 0.5f;
    for (int s = 0; s <= segs; ++s) {
      const float a = start + static_cast<float>(s) / static_cast<float>(segs) * Math::kPi * 0.5f;
      const Vec2 p = centres[corner] + radius * Vec2(std::cos(a), std::sin(a));
      ctx.list.vertices.push_back({p, uvAt(p), c});
    }
  }
  // Six segments give 7 points a corner and 28 in the ring; the modulo joins the last point to the
  // first.
  const uint32_t ring = static_cast<uint32_t>(4 * (segs + 1));
  for (uint32_t i = 0; i < ring; ++i) {
    ctx.list.AddIndex(base);
    ctx.list.AddIndex(base + 1 + i);
    ctx.list.AddIndex(base + 1 + (i + 1) % ring);
  }
}

}  // namespace Engine::UI

/*
 * Lists the label for drawing while enabled; destruction also unlists it, so no dangling pointer
 * remains.
 */
#include "engine/render/WorldLabel.h"

#include "engine/render/RenderRegistry.h"

namespace Engine {
WorldLabel::~WorldLabel() { RenderList<WorldLabel>::Remove(this); }
void WorldLabel::OnEnable() { RenderList<WorldLabel>::Add(this); }
void WorldLabel::OnDisable() { RenderList<WorldLabel>::Remove(this); }
}  // namespace Engine

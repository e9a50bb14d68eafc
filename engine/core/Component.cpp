/*
 * Ties a component's enabled flag to its lifecycle: a change on an awoken component of an active
 * object runs the enable or disable step at once, any other change is only stored for
 * ComponentActivated to read.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"

namespace Engine {

Component::~Component() = default;

Transform* Component::GetTransform() const { return gameObject_ ? gameObject_->GetTransform() : nullptr; }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!gameObject_ || !gameObject_->ActiveInHierarchy() || !awoken_) return;
  ObjectOps::CallbackScope scope;
  if (enabled) ObjectOps::ComponentActivated(this);
  else ObjectOps::ComponentDeactivated(this);
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && awoken_ && gameObject_ && gameObject_->ActiveInHierarchy();
}

// Needs an attached component, unlike GetTransform, which answers null.
const std::string& Component::Tag() const { return gameObject_->Tag(); }
bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }

}  // namespace Engine

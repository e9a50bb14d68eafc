#pragma once
// What the handlers of carried things share: the interaction key begins, the
// thing is held with the hand at an offset in front of the camera, following
// it with a smoothing time.

#include "engine/core/Math.h"
#include "game/interaction/IInteractable.h"

namespace Rustwind {

class HoldHandlerBase : public IInteractableHandler {
 public:
  bool IsBeginInvoke(const InputState& state) override { return state.Interaction1; }
  bool IsHoldable() const override { return true; }
  Engine::Vec3 HoldOffset() const override { return _holdOffset; }
  float HoldSmoothDamp() const override { return _holdSmoothDamp; }
  bool UseHand() const override { return true; }

 protected:
  float _holdSmoothDamp = 0.2f;
  Engine::Vec3 _holdOffset{0, 0, 3};
};

}  // namespace Rustwind

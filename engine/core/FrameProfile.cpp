#include "engine/core/FrameProfile.h"

namespace Engine::FrameProfile {

namespace {
Times running{};
Times last{};
}  // namespace

void Add(Part part, double ms) { running[static_cast<int>(part)] += ms; }

void EndFrame() {
  // Streaming and saving run inside the update; the update keeps the rest.
  double& update = running[static_cast<int>(Part::Update)];
  update -= running[static_cast<int>(Part::Streaming)] + running[static_cast<int>(Part::Save)];
  if (update < 0) update = 0;
  last = running;
  running = {};
}

const Times& Last() { return last; }

}  // namespace Engine::FrameProfile

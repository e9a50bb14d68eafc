#pragma once
// The game's sounds, synthesised from small recipes at first use so no sound
// files are needed. Each recipe is deterministic: the same name always gives
// the same samples.
//
//   engine_loop   combustion engine at idle (loops; raise the pitch for revs)
//   engine_load   the engine's sound under load, to layer over engine_loop (loops)
//   starter       starter motor cranking (about 1.2 s)
//   footstep_1-4  footsteps on dirt, four variants
//   footstep_road_1-4  footsteps on asphalt or concrete, four variants
//   gunshot       a pistol shot with its tail
//   pour          liquid pouring from a canister (about 2.5 s)
//   wind          wind rushing past a moving car (loops)
//   tyre_roll     tyres rolling on a dusty road (loops)
//   rolling       a car at speed: tyres and wind together (loops)
//   ui_click      a short interface click

#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace Engine {

class AudioClips {
 public:
  // The shared clip of a recipe, made once; null (and a warning) for an unknown name.
  static AudioClipPtr Get(std::string_view name);
  static bool Has(std::string_view name);
  static std::vector<std::string> Names();

  // Recipe tuning that tests and callers rely on.
  static constexpr float kEngineFiringHz = 50.0f;  ///< Firing frequency of engine_loop at pitch 1 (Hz)
};

}  // namespace Engine

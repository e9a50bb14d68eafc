#pragma once

#include "engine/core/Engine.h"

namespace Rustwind {

// Where a seated player is attached, and where he is put on leaving.
struct SeatInfoStruct {
  Engine::Ref<Engine::Transform> SeatPlacement;
  Engine::Ref<Engine::Transform> QuitPlacement;

  static void Reflect(Engine::FieldList<SeatInfoStruct>& f) {
    f.Add("SeatPlacement", &SeatInfoStruct::SeatPlacement);
    f.Add("QuitPlacement", &SeatInfoStruct::QuitPlacement);
  }
};

}  // namespace Rustwind

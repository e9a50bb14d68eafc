#pragma once
// What a restore makes from a save, bounded before anything is made. The
// reader accepts every list a file may hold, but the start must stay short and
// the first frames calm: no more segments than streaming keeps, no heap of
// bodies started inside each other, no more items than a long session has.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/persistence/SavesYG.h"

namespace Rustwind {

struct RestoreLimits {
  size_t segments = 5;         ///< the cells streaming keeps (2 × preload distance + 1)
  Engine::IVec2 centre{0, 0};  ///< the cell streaming keeps them around (the player's)
  size_t itemsPerSpot = 8;     ///< items whose saved positions lie within spotRadius of each other
  float spotRadius = 0.25f;    ///< metres
  float lift = 0.5f;           ///< each further item on a spot starts this much higher (m)
  size_t items = 5000;         ///< all item records together (a long session holds about 2,000)
  size_t carParts = 1000;      ///< car part records (each may be made from its template)
  size_t cars = 500;           ///< car records (each is a whole car made from its template)
};

// Drops from session the records the limits leave out, in list order (cells
// in the kept row first), and lifts the items that share a spot so that they
// do not start inside each other. Returns one warning per kind of record
// dropped, naming how many and the first one.
std::vector<std::string> BoundRestore(YG::MSession& session, const RestoreLimits& limits);

}  // namespace Rustwind

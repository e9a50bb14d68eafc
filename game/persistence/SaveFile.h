#pragma once
// Reading and writing save.json.
//
// A save replaces the file in one step (temporary file beside it, flushed and
// renamed over it), so a crash never leaves a torn file. A file that does not
// parse, or is larger than a save may be (kMaxSaveBytes; it is not read), is
// kept aside as "<name>.broken" (then ".broken.1", ".broken.2", ...; an older
// copy is never overwritten), one warning goes to the log, and the caller goes
// on with a fresh save (also for a save whose last continue never reached its
// first frame, see MarkContinuing). A file that reads with some fields of the wrong type
// loads, those fields fresh, with one warning each in the log.

#include <string>
#include <vector>

#include "game/persistence/SavesYG.h"

namespace YG {

enum class SaveLoadStatus {
  Missing,  ///< No file: data is a fresh save.
  Loaded,   ///< The file was read into data.
  Broken,   ///< The file did not parse: data is a fresh save, the file was moved to movedTo.
};

struct SaveLoadResult {
  SaveLoadStatus status = SaveLoadStatus::Missing;
  SavesYG data;
  std::string error;                  ///< Why the file was broken.
  std::string movedTo;                ///< Where the broken file now is; empty when it could not be moved.
  std::vector<std::string> warnings;  ///< Fields read as fresh values (Loaded), as also logged.
};

class SaveFile {
 public:
  static SaveLoadResult Load(const std::string& path);
  // Writes the canonical text; false with the reason when the file cannot be written.
  static bool Save(const std::string& path, const SavesYG& save, std::string* error = nullptr);
  // Sets or removes the mark "<path>.continuing" beside the save. Load finds a
  // mark left by a start that never played a frame of the continued session
  // (it crashed or was killed in the restore): the save is kept aside as
  // broken, so that the game starts again, and the mark is removed.
  static void MarkContinuing(const std::string& path, bool continuing);
};

}  // namespace YG

#pragma once
// The JSON text form of the save records.
//
// Written form: one line, keys in field order, every field present, absent
// strings as "", floats in the shortest text that reads back to the same
// 32-bit value (whole values as "-40.0"), grid cells as integers, non-finite
// floats as null.
// Reading: missing keys keep the fresh-save value, unknown keys are ignored,
// key order does not matter, a null float keeps the fresh-save value.

#include <string>
#include <string_view>

#include "game/persistence/SavesYG.h"

namespace YG {

// The one-line canonical text of a save.
std::string ToJson(const SavesYG& save);
// The same document indented for reading by people (not read by the game any differently).
std::string ToPrettyJson(const SavesYG& save, int indent = 2);

// Parses a save document into out, which starts from a fresh save. On a
// document that does not parse or has the wrong shape returns false, leaves
// out as a fresh save and puts the reason in *error.
bool FromJson(std::string_view text, SavesYG& out, std::string* error = nullptr);

}  // namespace YG

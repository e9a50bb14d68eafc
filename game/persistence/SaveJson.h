#pragma once
// The JSON text form of the save records.
//
// Written form: one line, keys in field order, every field present, absent
// strings as "", floats in the shortest text that reads back to the same
// 32-bit value (whole values as "-40.0"), grid cells as integers, non-finite
// floats as null.
// Reading: missing keys keep the fresh-save value, unknown keys are ignored,
// key order does not matter, a repeated key replaces the earlier value (a
// nested record or a list as a whole). A null, or a value of another type than
// the field's (also a number the field cannot hold), gives that field its
// fresh-save value; the other types give one warning each, naming the field's
// path. Only text that is not JSON, a document that is not an object, or one
// beyond the limits below is refused.
// Limits: kMaxSaveBytes of text, 64 levels of nesting in a skipped value, and
// list records costing at most twice kMaxSaveBytes of memory however little
// text they take.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "game/persistence/SavesYG.h"

namespace YG {

// The one-line canonical text of a save.
std::string ToJson(const SavesYG& save);
// The same document indented for reading by people (not read by the game any differently).
std::string ToPrettyJson(const SavesYG& save, int indent = 2);

// The largest save text read: far above any real session (a long session of
// 2,000 items and 200 parts takes about 350 kB).
inline constexpr size_t kMaxSaveBytes = 16 * 1024 * 1024;

// The world the game holds. Positions beyond Engine::kMaxWorldCoordinate
// metres on any axis (a hundred hours of driving stay inside) and segment
// cells beyond kMaxWorldCell (the cell of such a position at the default 50 m
// size; cell times any allowed segment size fits 32 bits) are read as fresh
// values with one warning each, like values of the wrong type: they would
// overflow the grid maths or turn into nan.
using Engine::Math::kMaxWorldCoordinate;
inline constexpr int kMaxWorldCell = 200000;

// Parses a save document into out, which starts from a fresh save. On a
// document that does not parse, is not an object or is beyond the limits
// returns false, leaves out as a fresh save and puts the reason in *error.
// Fields that took their fresh value for a value of the wrong type are listed
// in *warnings ("Session.Cars[0].Fuel: expected a number, got a string (line
// 1, column 230); the fresh value is used").
bool FromJson(std::string_view text, SavesYG& out, std::string* error = nullptr,
              std::vector<std::string>* warnings = nullptr);

}  // namespace YG

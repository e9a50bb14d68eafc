#pragma once
// The loot mark on a spawnable object template: its weight and cap inside a
// collection, and how the session save treats its copies. Items read their
// save identity (unique id, position-only flag) from it.

#include <string>

#include "engine/core/Engine.h"
#include "game/items/ISaveIdentity.h"

namespace Rustwind {

class RObject : public Engine::Component, public ISaveIdentity {
  RW_COMPONENT(RObject)
 public:
  float Probability = 1.0f;       ///< weight of this object inside its collection
  int MaxCount = 1;               ///< at most this many copies per spawner
  bool IgnoreSaveSystem = false;  ///< the session save skips copies (unless SaveOnlyPosition)

  bool SaveOnlyPosition() const override { return _saveOnlyPosition; }
  void SetSaveOnlyPosition(bool value) { _saveOnlyPosition = value; }
  /// Identity of a scene object whose position alone is saved.
  const std::string& UniqueID() const override { return _uniqueID; }
  void SetUniqueID(std::string id) { _uniqueID = std::move(id); }

  static void Reflect(Engine::FieldList<RObject>& f) {
    f.Add("Probability", &RObject::Probability);
    f.Add("MaxCount", &RObject::MaxCount);
    f.Add("IgnoreSaveSystem", &RObject::IgnoreSaveSystem);
    f.Add("SaveOnlyPosition", &RObject::_saveOnlyPosition);
    f.Add("UniqueID", &RObject::_uniqueID);
  }

 private:
  bool _saveOnlyPosition = false;
  std::string _uniqueID;
};

}  // namespace Rustwind

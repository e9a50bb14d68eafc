#pragma once
// Puts a scene object's pose into the session save. The object also carries
// the loot mark (RObject) whose unique id and position-only flag it reports.

#include "engine/core/Engine.h"
#include "game/core/SaveIndex.h"
#include "game/persistence/ISaveObject.h"
#include "game/persistence/SavesYG.h"

namespace Rustwind {

class SaveRObject : public Engine::Component, public ISaveObject<YG::RObjectData> {
  RW_COMPONENT(SaveRObject)
 public:
  YG::RObjectData GetData() override;
  void SetData(const YG::RObjectData& data) override;

  static void Reflect(Engine::FieldList<SaveRObject>&) {}

 protected:
  void Awake() override { SaveIndex::Enter(this); }
  void OnDestroy() override { SaveIndex::Leave(this); }

 private:
  friend class SaveIndex;
  size_t _saveIndexSlot = 0;
};

}  // namespace Rustwind

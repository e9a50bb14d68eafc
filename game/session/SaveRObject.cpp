/*
 * Copies an object's pose into a save record and back again.
 */
#include "game/session/SaveRObject.h"

#include "game/persistence/PoseText.h"
#include "game/world/RObject.h"

namespace Rustwind {

YG::RObjectData SaveRObject::GetData() {
  YG::RObjectData data;
  data.ObjectData = {GetTransform()->Position(), GetTransform()->Rotation()};
  // RestorePoses finds objects by this mark's id, so it passes over an object without one.
  if (const RObject* mark = GetGameObject()->GetComponent<RObject>()) {
    data.UniqueID = mark->UniqueID();
    data.SaveOnlyPos = mark->SaveOnlyPosition();
  }
  return data;
}

// Applies only the pose; RestorePoses has already matched the id.
void SaveRObject::SetData(const YG::RObjectData& data) {
  GetTransform()->SetPositionAndRotation(data.ObjectData.Position, YG::UsableRotation(data.ObjectData.Rotation));
}

}  // namespace Rustwind

/*
 * Asks both localisation components for their static type and discards the results; only the calls
 * matter.
 */
#include "game/localization/LocalizationComponents.h"

#include "game/localization/LocText.h"
#include "game/localization/LocalizationManager.h"

namespace Rustwind {

void RegisterLocalizationComponents() {
  static_cast<void>(LocalizationManager::StaticType());
  static_cast<void>(LocText::StaticType());
}

}  // namespace Rustwind

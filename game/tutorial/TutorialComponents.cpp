#include "game/tutorial/TutorialComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "game/tutorial/EngineStartTutorial.h"
#include "game/tutorial/OutlineTutorial.h"
#include "game/tutorial/TutorialBase.h"
#include "game/tutorial/TutorialHighlightPlacement.h"
#include "game/tutorial/TutorialHighlightable.h"
#include "game/tutorial/TutorialTrigger.h"

namespace Rustwind::Tutorial {

void RegisterTutorialComponents() {
  Engine::RegisterComponentTypes<TutorialBase, ::OutlineTutorial, ::TutorialHighlightPlacement, ::EngineStartTutorial,
                                 ::TutorialTrigger, ::TutorialHighlightable>();
}

}  // namespace Rustwind::Tutorial

#pragma once
// Marks an object as part of the tutorial's staging; it has no behaviour of its own.

#include "engine/core/Engine.h"

class TutorialHighlightable : public Engine::Component {
  RW_COMPONENT(TutorialHighlightable)
 public:
  static void Reflect(Engine::FieldList<TutorialHighlightable>&) {}
};

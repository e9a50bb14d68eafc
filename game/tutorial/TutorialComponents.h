#pragma once
// The tutorial's component types for content.

namespace Rustwind::Tutorial {

void RegisterTutorialComponents();

}  // namespace Rustwind::Tutorial

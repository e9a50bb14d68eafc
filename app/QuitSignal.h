#pragma once
// SIGTERM and SIGINT ask the game to quit: the handler only sets a flag, the
// main loop sees it at the next frame and ends as on a closed window (saving
// the session first), so a stopped game never loses the drive since the last
// autosave.

namespace App {

// Installs the handlers (once; SA_RESTART, so blocking calls carry on).
void InstallQuitSignals();
// A quit signal arrived.
bool QuitRequested();
// The signal that asked to quit, 0 when none.
int QuitSignal();

}  // namespace App

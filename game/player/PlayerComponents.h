#pragma once
// Makes the player component types known to content loading.

namespace Rustwind {
void RegisterPlayerComponents();
}

#pragma once
// The engine's random numbers: one seedable generator for the game.

#include <cstdint>

namespace Engine::Random {
void InitState(uint64_t seed);
// Uniform in [0, 1], both ends included.
float Value();
// Uniform integer in [min, maxExclusive); min when the range is empty.
int Range(int min, int maxExclusive);
// Uniform float in [min, max], both ends included.
float Range(float min, float max);
}  // namespace Engine::Random

/*
 * Draws every number from one shared state, which Next steps once per draw, so the sequence
 * depends on the seed and on the order of calls from all users. InitState fills that state;
 * without it the sequence starts from the fixed words below.
 */
#include "engine/core/Random.h"

namespace Engine::Random {

namespace {
// xoshiro128** style generator seeded through splitmix64.
struct State {
  uint32_t s[4];
};
State g_state{{0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x3243F6A8u}};

uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
uint32_t Next() {
  uint32_t* s = g_state.s;
  const uint32_t result = Rotl(s[1] * 5, 7) * 9;
  const uint32_t t = s[1] << 9;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 11);
  return result;
}
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

void InitState(uint64_t seed) {
  uint64_t x = seed;
  for (auto& w : g_state.s) w = static_cast<uint32_t>(SplitMix(x) >> 32);
}

float Value() {
  // 24 bits over 2^24 - 1 reaches both 0 and 1 exactly.
  return static_cast<float>(Next() >> 8) / 16777215.0f;
}

int Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
  // Scales the 32-bit draw onto the span without a division: a draw of 0x80000000 with Range(0,
  // 10) gives 2^31 * 10 >> 32 = 5.
  return static_cast<int>(min + static_cast<int64_t>((static_cast<uint64_t>(Next()) * span) >> 32));
}

float Range(float min, float max) { return min + (max - min) * Value(); }

}  // namespace Engine::Random

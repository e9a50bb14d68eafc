/*
 * Builds an empty runtime and ticks it once, to catch crashes in the bare engine.
 */
#include <gtest/gtest.h>
#include "engine/core/Engine.h"
TEST(Smoke, Runs) { Engine::Runtime rt; rt.Tick(0.016f); }

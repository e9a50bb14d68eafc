#include <CLI/CLI.hpp>

#include "engine/core/Engine.h"

int main(int argc, char** argv) {
  CLI::App app{"Rustwind"};
  bool headless = false;
  int frames = 0;
  float dt = 1.0f / 60.0f;
  uint64_t seed = 0;
  std::string dataDir;
  app.add_flag("--headless", headless, "Run without window or sound");
  app.add_option("--frames", frames, "Frames to run, then exit");
  app.add_option("--dt", dt, "Seconds per frame");
  app.add_option("--seed", seed, "Random seed");
  app.add_option("--data-dir", dataDir, "Data folder");
  CLI11_PARSE(app, argc, argv);
  if (!dataDir.empty()) Engine::Paths::SetDataFolder(dataDir);
  Engine::Random::InitState(seed);
  Engine::Runtime runtime;
  for (int i = 0; i < frames; ++i) runtime.Tick(dt);
  return 0;
}

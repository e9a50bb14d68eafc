// The enemy figure on screen: the game scene under a virtual display, an
// enemy provoked on the road in front of the player, captured mid-stride.
// The test re-runs its own executable under xvfb-run for the picture.

#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/content/AssetDatabase.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "game/boot/GameBoot.h"
#include "game/items/Enemy.h"
#include "game/items/Item.h"

namespace AnimTests {
namespace {

using namespace Engine;

constexpr const char* kShotEnv = "RW_ENEMY_SHOT";

// Runs inside xvfb-run only (started by the test below).
TEST(EnemyScreenshot, DISABLED_Capture) {
  const char* out = std::getenv(kShotEnv);
  ASSERT_NE(out, nullptr);
  Window window;
  WindowOptions options;
  options.vsync = false;
  ASSERT_TRUE(window.Open(options));
  {
    Runtime runtime;
    Renderer& renderer = runtime.Service<Renderer>();
    ASSERT_TRUE(renderer.Attach(&window));
    ASSERT_TRUE(Rustwind::GameBoot::Start(runtime));
    runtime.Scenes().LoadScene(1);
    const float dt = 1.0f / 60.0f;
    for (int i = 0; i < 20; ++i) runtime.Tick(dt);
    // On the road across from the player, side on, running along it.
    GameObject* enemy = Instantiate(AssetDatabase::Get().LoadTemplate("templates/enemies/enemy.json"),
                                    Vec3(-2.0f, 0, -3.0f), Math::Euler(0, 90, 0));
    auto* e = enemy->GetComponent<Rustwind::Enemy>();
    Rustwind::Item::OnItemPickedUp.Invoke();  // the player picked something up 11 m away
    ASSERT_EQ(e->CurrentState(), Rustwind::Enemy::State::Aggressive);
    Animator* animator = e->GetAnimator();
    // Into the stride, then on to a moment with the legs wide apart.
    for (int i = 0; i < 30; ++i) runtime.Tick(dt);
    for (int i = 0; i < 60 && std::fmod(animator->CurrentStateTime() + 0.01f, 0.35f) > 0.02f; ++i) runtime.Tick(dt);
    ASSERT_EQ(animator->CurrentStateName(), "Run");
    ASSERT_TRUE(WritePng(out, window.Width(), window.Height(), window.ReadPixels()));
    // Where the figure is on the picture (top-left origin), for the test to look.
    Camera* camera = Camera::Main();
    ASSERT_NE(camera, nullptr);
    const Vec3 head = camera->WorldToScreenPoint(enemy->GetTransform()->Position() + Vec3(0, 1.9f, 0));
    const Vec3 feet = camera->WorldToScreenPoint(enemy->GetTransform()->Position());
    std::ofstream(std::string(out) + ".rect")
        << static_cast<int>(feet.x) << " " << window.Height() - static_cast<int>(head.y) << " "
        << window.Height() - static_cast<int>(feet.y) << "\n";
    renderer.Detach();
  }
}

TEST(EnemyScreenshot, RunningFigureStandsOutOnTheRoad) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  const auto dir = std::filesystem::temp_directory_path() / ("rw-enemy-shot-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // RW_ENEMY_SHOT_KEEP names a place to keep the picture for a person to look at.
  const char* keep = std::getenv("RW_ENEMY_SHOT_KEEP");
  const std::string png = keep ? std::string(keep) : (dir / "enemy.png").string();
  const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 ") + kShotEnv + "='" + png +
                          "' xvfb-run -a -s '-screen 0 1280x720x24' '" + RW_ANIM_TEST_BINARY +
                          "' --gtest_also_run_disabled_tests --gtest_filter=EnemyScreenshot.DISABLED_Capture > '" +
                          (dir / "log.txt").string() + "' 2>&1";
  const int rc = std::system(cmd.c_str());
  if (rc != 0) std::system(("tail -40 '" + (dir / "log.txt").string() + "'").c_str());
  ASSERT_EQ(rc, 0);
  int w = 0, h = 0, n = 0, x = 0, top = 0, bottom = 0;
  std::ifstream(png + ".rect") >> x >> top >> bottom;
  uint8_t* px = stbi_load(png.c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr);
  ASSERT_EQ(w, 1280);
  ASSERT_GT(bottom - top, 80) << "the figure is a readable size";
  // Within the figure's box: the dark red jacket, the dark trousers and the skin of the head and hands.
  const int half = (bottom - top) / 3;
  int jacket = 0, trousers = 0, skin = 0;
  for (int y = std::max(0, top); y < std::min(h, bottom); ++y)
    for (int xx = std::max(0, x - half); xx < std::min(w, x + half); ++xx) {
      const uint8_t* p = px + (static_cast<size_t>(y) * w + xx) * 4;
      const int r = p[0], g = p[1], b = p[2];
      if (r > 50 && r > 2 * g && r > 2 * b) ++jacket;
      if (r < 70 && g < 70 && b < 80 && std::abs(r - b) < 25) ++trousers;
      if (r > 120 && g > 80 && r > g && g > b && r - b > 50 && r < 2 * g) ++skin;
    }
  stbi_image_free(px);
  EXPECT_GT(jacket, 150);
  EXPECT_GT(trousers, 150);
  EXPECT_GT(skin, 20);
  if (!keep) {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
}

}  // namespace
}  // namespace AnimTests

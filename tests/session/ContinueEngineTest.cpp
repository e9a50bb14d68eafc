// Continue after a quit mid-drive: the save keeps no engine state, so the
// player sits in his car with the engine off; the HUD says at once how to
// start it, and once started the notice goes and W drives.

#include "engine/ui/Text.h"
#include "game/input/PlayerInput.h"
#include "game/platform/DunePluginAndroid.h"
#include "game/session/SaveManager.h"
#include "tests/e2e/GameRun.h"

namespace SessionTests {

using namespace E2E;

namespace {

// Finds the notice even while it is hidden, which the first run relies on. The scene owns the
// object, so the pointer must be looked up again for each GameRun.
GameObject* IgnitionNotice() {
  for (const auto& o : Runtime::Get().Scenes().ActiveScene()->AllObjects())
    if (o->Name() == "Ignition Notice") return o.get();
  return nullptr;
}

TEST(ContinueEngine, SeatedAfterContinueTheHudShowsHowToStartTheEngineAtOnce) {
  {
    // With an error code, a missing data folder gives an empty loop instead of an exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(Paths::DataFolder(), ec))
      std::filesystem::remove_all(entry.path(), ec);
    DunePluginAndroid::ForgetSaveData();
  }
  {
    // The block ends this run before the second GameRun is made; both live in one process.
    GameRun game;
    game.Load(0);
    SaveManager::Instance()->LoadNewGame();
    game.Frames(30);
    ASSERT_TRUE(game.Console().Execute("assemble"));
    ASSERT_TRUE(game.Console().Execute("refuel"));
    ASSERT_TRUE(game.Console().Execute("seat"));
    game.Frames(30);
    ASSERT_TRUE(game.Console().Execute("ignition"));
    ASSERT_TRUE(game.Console().Execute("autodrive 60"));
    game.Frames(120);
    CarControllerV2* car = PlayerInput::Instance()->CurrentCar();
    ASSERT_NE(car, nullptr);
    // The engine must be running when the save is made, or finding it off after the load would
    // prove nothing.
    ASSERT_TRUE(car->Conditions()->IsStarted());
    GameObject* notice = IgnitionNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->ActiveSelf()) << "the engine runs";
    SaveManager::Instance()->Save();
    // Pending saves finish before this run is torn down and the next one loads.
    DunePluginAndroid::WaitForSaves();
  }

  DunePluginAndroid::ForgetSaveData();
  GameRun game;
  game.Load(0);
  SaveManager::Instance()->LoadCont();
  // Just two frames, so a notice that appears late fails the test.
  game.Frames(2);
  CarControllerV2* car = PlayerInput::Instance()->CurrentCar();
  ASSERT_NE(car, nullptr) << "seated again";
  EXPECT_FALSE(car->Conditions()->IsStarted());
  // Off but able to start: the notice is then about the key alone, and the ignition command below
  // can work.
  ASSERT_TRUE(car->Conditions()->CanStart());
  GameObject* notice = IgnitionNotice();
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->ActiveSelf()) << "shown in the first frames";
  auto* text = notice->GetComponentInChildren<UI::Text>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "Engine off: look at the ignition key and press F");

  ASSERT_TRUE(game.Console().Execute("ignition"));
  game.Frames(1);
  EXPECT_FALSE(notice->ActiveSelf());
  // Taken after the ignition and before the key goes down, so the distance covers the 120 frames
  // with W held. The absolute difference accepts either direction along x.
  const float x0 = car->GetTransform()->Position().x;
  game.Key(KeyCode::W, true);
  game.Frames(120);
  game.Key(KeyCode::W, false);
  EXPECT_GT(std::abs(car->GetTransform()->Position().x - x0), 3.0f) << "W drives";
  EXPECT_EQ(game.ProblemCount(), 0) << game.Problems();
}

}  // namespace
}  // namespace SessionTests

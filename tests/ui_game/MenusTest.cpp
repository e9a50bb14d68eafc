// The pause menu and the main menu on the real scenes, the rule applied at
// every scene change, the scenes loaded in turn, and the link button.

#include <fstream>
#include <sstream>

#include "engine/platform/SystemBrowser.h"
#include "engine/ui/Text.h"
#include "game/persistence/SaveFile.h"
#include "game/ui/CharacterStateUI.h"
#include "game/ui/GameOverUI.h"
#include "game/ui/LinkOpener.h"
#include "game/ui/MenuUI.h"
#include "game/ui/PauseUI.h"
#include "tests/ui_game/UiGameRun.h"

namespace UiGame {
namespace {

// Drives the pause screen, the main menu and the link button through key presses, clicks and
// direct calls, then checks what they leave behind: time scale, cursor lock, active scene, log
// lines and the save on disk. Each test builds its own UiGameRun, loads a scene by index and only
// then looks up its objects, since they belong to that scene. Sensitivity is read back through
// SavedFile, which waits for the background write before loading, so a check sees the stored value
// and not an older file.
YG::SavesYG SavedFile() {
  DunePluginAndroid::WaitForSaves();  // the file is written in the background
  return YG::SaveFile::Load(DunePluginAndroid::FilePath()).data;
}

TEST(PauseMenu, StopsTimeSavesAndResumes) {
  UiGameRun game;
  ASSERT_TRUE(game.started);
  game.Load(1);
  game.Frames(10);
  FPSController* player = UiGameRun::Player();
  ASSERT_NE(player, nullptr);
  PauseUI* pause = PauseUI::Instance();
  ASSERT_NE(pause, nullptr);
  EXPECT_FALSE(pause->IsPause());

  // Opened by Tab or Escape, closed by the same keys or the return button; each opening saves.
  struct Step {
    KeyCode open;
    bool closeByButton;
  } steps[] = {{KeyCode::Tab, true}, {KeyCode::Escape, false}, {KeyCode::Tab, false}};
  // Compared with Saves() right after each opening, so a save made on closing would push the count
  // ahead and fail the next round.
  int opened = 0;
  for (const Step& s : steps) {
    game.Press(s.open);
    ++opened;
    ASSERT_TRUE(pause->IsPause());
    EXPECT_EQ(game.Saves(), opened);
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    EXPECT_EQ(Input::GetCursorLock(), CursorLockMode::None);
    // Both values are taken after the pause has begun and compared exactly, so even one frame of
    // hunger or mouse look during the 20 frames would show.
    const float food = player->Food();
    const float yaw = player->Yaw();
    game.Input().InjectMouseDelta(Vec2(200, 0));
    game.Frames(20);
    EXPECT_EQ(player->Food(), food);  // game time stands still
    EXPECT_EQ(player->Yaw(), yaw);    // and the mouse does not look
    if (s.closeByButton) game.Click(At<UI::Button>("PauseMenu", "Panel/Box/Resume"));
    else game.Press(s.open);
    EXPECT_FALSE(pause->IsPause());
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_EQ(Input::GetCursorLock(), CursorLockMode::Locked);
    // Two frames of running time must be enough for food to drop below its paused value, which
    // shows that the game really moves again and not just that the time scale reads 1.
    game.Frames(2);
    EXPECT_LT(player->Food(), food);
  }

  // A sensitivity outside the slider's range comes back clamped and saved.
  player->SetSensitivity(7.5f);
  // Opening the menu is enough to clamp: nobody touches the slider, yet 7.5 becomes 5.0 on the
  // player, in the file and in the label.
  game.Press(KeyCode::Tab);
  EXPECT_FLOAT_EQ(player->Sensitivity(), 5.0f);
  EXPECT_FLOAT_EQ(SavedFile().Sensitivity, 5.0f);
  EXPECT_EQ(At<UI::Text>("PauseMenu", "Panel/Box/Sensitivity Label")->text, "Sensitivity (5.0):");

  // The menu button leaves for the main menu, which pauses.
  game.Click(At<UI::Button>("PauseMenu", "Panel/Box/Menu"));
  game.Frames(1);
  EXPECT_EQ(game.runtime.Scenes().ActiveScene()->BuildIndex(), 0);
  EXPECT_EQ(Time::TimeScale(), 0.0f);
  EXPECT_EQ(Input::GetCursorLock(), CursorLockMode::None);
  EXPECT_EQ(game.Errors(), 0) << game.Problems();
}

TEST(MainMenu, ContinueOnlyWithASavedSession) {
  for (bool hasSave : {false, true}) {
    SCOPED_TRACE(hasSave);
    if (hasSave) {
      // Written before UiGameRun is built, so the game finds it when it starts. The 2.0 in the
      // label then proves the file was read, while the pass without a save shows 1.0.
      YG::SavesYG save;
      save.Session.HasSave = true;
      save.Sensitivity = 2;
      ASSERT_TRUE(YG::SaveFile::Save(DunePluginAndroid::FilePath(), save));
    }
    UiGameRun game;
    ASSERT_TRUE(game.started);
    game.Load(0);
    game.Frames(2);
    GameObject* cont = ObjectAt("Main Menu", "Column/Continue");
    GameObject* fresh = ObjectAt("Main Menu", "Column/New Game");
    ASSERT_TRUE(cont && fresh);
    EXPECT_TRUE(fresh->ActiveSelf());
    EXPECT_EQ(cont->ActiveSelf(), hasSave);
    EXPECT_EQ(At<UI::Text>("Main Menu", "Column/Sensitivity Label")->text,
              hasSave ? "Sensitivity: 2.0" : "Sensitivity: 1.0");
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    EXPECT_EQ(Input::GetCursorLock(), CursorLockMode::None);
    EXPECT_EQ(game.Errors(), 0) << game.Problems();
  }
}

TEST(MainMenu, SliderWritesTheSaveFileEachChange) {
  UiGameRun game;
  ASSERT_TRUE(game.started);
  game.Load(0);
  auto* slider = At<UI::Slider>("Main Menu", "Column/Sensitivity");
  ASSERT_NE(slider, nullptr);
  // The values go down and then up again, so a file left from the previous step cannot match. The
  // label is checked once, against the last value.
  for (float v : {2.5f, 0.3f, 4.0f}) {
    slider->SetValue(v);
    EXPECT_FLOAT_EQ(SavedFile().Sensitivity, v);
  }
  EXPECT_EQ(At<UI::Text>("Main Menu", "Column/Sensitivity Label")->text, "Sensitivity: 4.0");
}

// Game, menu, game: each arrival shows one of each screen, the menu paused with
// a free cursor, the game running with a locked one, and no content errors.
TEST(MainMenu, SceneChangesApplyTheMenuAndGameStates) {
  UiGameRun game;
  ASSERT_TRUE(game.started);
  game.Load(1);
  int visit = 0;
  for (int scene : {1, 0, 1}) {
    // The trace message also advances visit, so the test below sees 1 on the first pass and 3 on
    // the last. The first pass therefore clicks nothing, as Load(1) has already brought the game
    // up, and the last one arrives through New Game.
    SCOPED_TRACE(::testing::Message() << "visit " << visit++ << " scene " << scene);
    if (scene == 1 && visit > 1) {
      game.Click(At<UI::Button>("Main Menu", "Column/New Game"));
      game.Frames(1);
    } else if (scene == 0) {
      game.runtime.Scenes().LoadScene(0);
      game.Frames(1);
    }
    ASSERT_EQ(game.runtime.Scenes().ActiveScene()->BuildIndex(), scene);
    game.Frames(40);  // past the repeated state (0.5 s) where time runs
    const bool menu = scene == 0;
    EXPECT_EQ(Time::TimeScale(), menu ? 0.0f : 1.0f);
    EXPECT_EQ(Input::GetCursorLock(), menu ? CursorLockMode::None : CursorLockMode::Locked);
    // Inactive objects are counted too, so a hidden screen carried over from the previous scene
    // would show up as a surplus.
    EXPECT_EQ(FindObjectsOfType<MenuUI>({.includeInactive = true}).size(), menu ? 1u : 0u);
    for (size_t n : {FindObjectsOfType<GameOverUI>({.includeInactive = true}).size(),
                     FindObjectsOfType<PauseUI>({.includeInactive = true}).size(),
                     FindObjectsOfType<CharacterStateUI>({.includeInactive = true}).size()})
      EXPECT_EQ(n, menu ? 0u : 1u);
    if (!menu) {
      EXPECT_FALSE(ObjectAt("GameOver", "Panel")->ActiveSelf());
      EXPECT_FALSE(PauseUI::Instance()->IsPause());
    }
  }
  EXPECT_EQ(game.Errors(), 0) << game.Problems();
}

TEST(LinkOpener, OpensOnlyWebAddressesWithoutAShell) {
  struct Case {
    const char* url;
    bool openable;
  } cases[] = {{"https://example.org/games", true}, {"HTTP://example.org", true}, {"https://", false},
               {"file:///etc/passwd", false},       {"-x https://a.b", false},    {"https://a.b/ x", false},
               {"javascript:alert(1)", false},      {"https://a.b/\n", false},    {"", false}};
  // The check is called directly, before any game exists. The scheme matches in either case but
  // needs something after it, and a space, a line break or leading text spoils an otherwise good
  // address.
  for (const Case& c : cases) EXPECT_EQ(Engine::SystemBrowser::IsOpenableUrl(c.url), c.openable) << c.url;

  UiGameRun game;
  ASSERT_TRUE(game.started);
  std::vector<std::string> opened;
  // Stands in for the real browser: addresses that get through are recorded and nothing is
  // launched.
  Engine::SystemBrowser::SetOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  game.Load(0);
  game.Frames(2);
  game.Click(At<UI::Button>("Main Menu", "More Games"));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://example.org/rustwind/games");

  auto* link = ObjectAt("Main Menu")->GetComponent<LinkOpener>();
  // The two addresses are turned down at different levels, one by LinkOpener with its own warning
  // and the other by SystemBrowser, so each log line is expected once and opened keeps its single
  // entry.
  link->url = "";
  link->OpenLink();
  link->url = "file:///etc/passwd";
  link->OpenLink();
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_EQ(game.log.Count(LogLevel::Warning, "[LinkOpener] URL пуст. Укажите корректную ссылку в инспекторе."), 1);
  int refused = 0;
  for (auto& line : game.log.Lines()) refused += line.text.starts_with("[SystemBrowser] refused to open") ? 1 : 0;
  EXPECT_EQ(refused, 1);

  // No frame runs before the count, so the warning has to come from adding the component to an
  // object that has no button.
  auto* lone = GameObject::Create("Lone link")->AddComponent<LinkOpener>();
  (void)lone;
  EXPECT_EQ(game.log.Count(LogLevel::Warning, "[LinkOpener] Кнопка не назначена в инспекторе."), 1);
  // The opener holds a reference to the local list, so it is taken off before that list goes out
  // of scope.
  Engine::SystemBrowser::SetOpener({});
}

}  // namespace
}  // namespace UiGame

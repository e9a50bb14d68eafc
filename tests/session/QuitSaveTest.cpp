// The real executable's start and end: it opens the main menu unless told
// --new-game or --continue, and whatever ends a run in the game scene (the
// last of --frames, SIGTERM, SIGINT) saves the session before the process
// exits, so the next --continue starts where it stopped.

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

#include "tests/session/GameProcess.h"

namespace SessionTests {

std::vector<std::string> Headless(const ScratchDir& dir, std::vector<std::string> more) {
  std::vector<std::string> args = {"--headless", "--dt", "0.02", "--data-dir", (dir / "data").string()};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(AppStartScene, MenuByDefaultTheGameThroughItsButtonsAndConflictingChoicesRefused) {
  ScratchDir dir("start");
  const Finished menu = RunGame(Headless(dir, {"--frames", "5"}), dir / "menu.txt");
  ASSERT_EQ(menu.exitCode, 0) << menu.output;
  EXPECT_NE(menu.output.find("scene MainMenu (build index 0) loaded"), std::string::npos) << menu.output;
  EXPECT_FALSE(fs::exists(dir / "data/save.json")) << "quitting the menu saves nothing";

  const Finished fresh = RunGame(Headless(dir, {"--frames", "5", "--new-game"}), dir / "new.txt");
  ASSERT_EQ(fresh.exitCode, 0) << fresh.output;
  EXPECT_NE(fresh.output.find("scene Game (build index 1) loaded, new game"), std::string::npos) << fresh.output;
  EXPECT_EQ(fresh.output.find("[Load] CharacterObject"), std::string::npos) << "a new game restores nothing";

  // Continue without a saved session plays as a new game, as the menu's button would.
  fs::remove(dir / "data/save.json");
  const Finished empty = RunGame(Headless(dir, {"--frames", "5", "--continue"}), dir / "empty.txt");
  ASSERT_EQ(empty.exitCode, 0) << empty.output;
  EXPECT_NE(empty.output.find("Saves empty"), std::string::npos) << empty.output;

  for (const std::vector<std::string>& wrong : {std::vector<std::string>{"--new-game", "--continue"},
                                                 std::vector<std::string>{"--continue", "--scene", "1"}}) {
    const Finished refused = RunGame(Headless(dir, wrong), dir / "wrong.txt");
    EXPECT_NE(refused.exitCode, 0) << wrong[0] << " " << wrong[1] << "\n" << refused.output;
    EXPECT_NE(refused.output.find("excludes"), std::string::npos) << refused.output;
  }
}

TEST(AppQuit, TheLastFrameSavesTheSessionAndContinueResumesIt) {
  ScratchDir dir("frames");
  // Seated and driving away: no autosave in this short run, so only the quit can have saved.
  const Finished drive = RunGame(Headless(dir, {"--frames", "150", "--new-game", "--console", "autosave 1000",
                                                "--console", "seat", "--console", "ignition", "--console",
                                                "autodrive 60"}),
                                 dir / "drive.txt");
  ASSERT_EQ(drive.exitCode, 0) << drive.output;
  EXPECT_NE(drive.output.find("quit: session saved"), std::string::npos) << drive.output;
  std::string error;
  const auto saved = ReadSave(dir / "data", &error);
  ASSERT_TRUE(saved) << error;
  ASSERT_TRUE(saved->Session.HasSave);
  EXPECT_TRUE(saved->Session.CharacterObject.IsInCar);
  EXPECT_EQ(saved->Session.CharacterObject.VehicleId, "starter_car");

  const Finished resumed = RunGame(Headless(dir, {"--frames", "3", "--continue"}), dir / "resumed.txt");
  ASSERT_EQ(resumed.exitCode, 0) << resumed.output;
  EXPECT_NE(resumed.output.find("IsInCar=True VehicleId=starter_car"), std::string::npos) << resumed.output;
  const auto x = RestoredX(resumed.output);
  ASSERT_TRUE(x) << resumed.output;
  EXPECT_NEAR(*x, saved->Session.CharacterObject.ObjectData.Position.x, 0.01f);
}

TEST(AppQuit, TerminationAndInterruptSaveBeforeTheProcessEnds) {
  for (const int signal : {SIGTERM, SIGINT}) {
    const std::string name = signal == SIGTERM ? "SIGTERM" : "SIGINT";
    SCOPED_TRACE(name);
    ScratchDir dir("signal");
    GameProcess game(Headless(dir, {"--frames", "1000000", "--new-game", "--console", "autosave 1000"}),
                     dir / "log.txt");
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitFor("[autosave] every 1000 s", std::chrono::seconds(60))) << game.Output();
    EXPECT_FALSE(fs::exists(dir / "data/save.json"));
    game.Signal(signal);
    EXPECT_TRUE(game.Exited(0)) << game.Output();
    EXPECT_NE(game.Output().find("quit (" + name + "): session saved"), std::string::npos) << game.Output();
    EXPECT_NE(game.Output().find("summary frames="), std::string::npos) << "a clean end: " << game.Output();
    const auto saved = ReadSave(dir / "data");
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->Session.HasSave);
    EXPECT_FALSE(saved->Session.Segments.empty());
  }
}

}  // namespace SessionTests

namespace SessionTests {

// Quitting on the game-over screen keeps the last autosave: a session saved
// with a dead player would continue dead.
TEST(AppQuit, ADeadPlayerIsNotSavedOnQuit) {
  ScratchDir dir("dead");
  const Finished run =
      RunGame(Headless(dir, {"--frames", "30", "--new-game", "--console", "die hunger"}), dir / "log.txt");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("Not saved on quit: the player is dead"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(dir / "data/save.json"));
}

}  // namespace SessionTests

namespace SessionTests {

// A quit save that cannot be written says so and the process fails, so a
// script or launcher does not take the session for saved.
TEST(AppQuit, AFailedQuitSaveIsReportedAndExitsThree) {
  ScratchDir dir("unwritable");
  {
    std::ofstream blocker(dir / "file");
    blocker << "a regular file where the data folder's parent should be";
  }
  const Finished run = RunGame({"--headless", "--dt", "0.02", "--data-dir", (dir / "file" / "data").string(),
                                "--frames", "30", "--new-game"},
                               dir / "log.txt");
  EXPECT_EQ(run.exitCode, 3) << run.output;
  EXPECT_EQ(run.output.find("session saved"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("quit: the session could not be saved"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("summary frames="), std::string::npos) << "the run still ends cleanly: " << run.output;
}

}  // namespace SessionTests

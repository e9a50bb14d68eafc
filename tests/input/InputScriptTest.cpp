// Recorded input scripts: parsing and playing them frame by frame.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputSystem.h"

using namespace Engine;

namespace {

TEST(InputScript, RejectsMalformedLinesWithTheirNumber) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"1 key W down\nx key W up", "line 2: expected a frame number"},
      {"-3 key W down", "line 1: expected a frame number"},
      {"# comment\n\n5 key Shift down", "line 3: unknown key \"Shift\""},
      {"5 key W sideways", "line 1: expected down or up"},
      {"5 mouse_delta 1", "line 1: expected two numbers"},
      {"5 mouse_delta 1 nan", "line 1: expected two numbers"},
      {"5 mouse_button 9 down", "line 1: expected a mouse button 0-4"},
      {"5 touch 0 pressed 1 2", "line 1: expected began, moved, ended or canceled"},
      {"5 key W down extra", "line 1: unexpected \"extra\""},
      {"5 jump", "line 1: unknown event \"jump\""},
      {"5 console   ", "line 1: expected a console line"},
      {"5 screen 1.1721e+26 720", "line 1: expected a screen size"},  // no int holds it
  };
  // Script and error are created anew for each case, so no message can carry over from the one
  // before.
  for (const auto& c : cases) {
    InputScript script;
    std::string error;
    EXPECT_FALSE(InputScript::Parse(c.text, script, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  InputScript script;
  std::string error;
  // A file that cannot be opened reports through the same error string as a parse failure.
  EXPECT_FALSE(InputScript::LoadFile("/nonexistent/input.txt", script, error));
  EXPECT_NE(error.find("cannot be read"), std::string::npos);
}

TEST(InputScript, PlaysEventsAtTheirFrames) {
  // The text also mixes line endings and runs of spaces, which the parser has to accept.
  const char* text =
      "# drive forward, look around, take a seat\n"
      "2 key W down\r\n"
      "2 mouse_delta 5 -2\n"
      "5 key W up\n"
      "4 console seat   driver\n"  // out of order on purpose: sorted by frame
      "6 touch 3 began 100 200\n"
      "7 touch 3 ended 110 200\n"
      "7 key 1 down\n";
  const std::string path = ::testing::TempDir() + "/input-script.txt";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before LoadFile opens it.
  std::ofstream(path) << text;
  InputScript script;
  std::string error;
  ASSERT_TRUE(InputScript::LoadFile(path, script, error)) << error;
  EXPECT_EQ(script.LastFrame(), 7);

  Runtime rt;
  std::vector<std::pair<int64_t, std::string>> console;
  auto& player = rt.Service<InputScriptPlayer>();
  player.Play(script, [&](const std::string& line) { console.emplace_back(player.Frame(), line); });

  // Input only answers for the current frame, so each frame is sampled into a record and checked
  // after the run.
  struct Seen {
    bool wDown, wHeld, wUp;
    float mouseX;
    int touches;
  };
  std::vector<Seen> seen;
  // Counting from 0 makes the index into seen equal to the script's frame number. Frame 8 lies one
  // past the last event, which shows the touch that ended in frame 7 gone.
  for (int frame = 0; frame <= 8; ++frame) {
    rt.Tick(1.0f / 60);
    seen.push_back({Input::GetKeyDown(KeyCode::W), Input::GetKey(KeyCode::W), Input::GetKeyUp(KeyCode::W),
                    Input::GetAxis("Mouse X"), Input::TouchCount()});
  }
  for (int f : {0, 1}) EXPECT_FALSE(seen[f].wHeld) << f;
  EXPECT_TRUE(seen[2].wDown && seen[2].wHeld);
  // Mouse movement is scaled by 0.1, so the scripted 5 reads as 0.5. It lasts for that one frame
  // and is back to 0 in the next.
  EXPECT_FLOAT_EQ(seen[2].mouseX, 0.5f);
  EXPECT_FLOAT_EQ(seen[3].mouseX, 0);
  EXPECT_TRUE(seen[4].wHeld && !seen[4].wDown);
  EXPECT_TRUE(seen[5].wUp && !seen[5].wHeld);
  EXPECT_EQ(seen[6].touches, 1);
  EXPECT_EQ(seen[8].touches, 0);
  // The script presses this key in frame 7 and never releases it; reaching the end of a script
  // does not let go of held keys.
  EXPECT_TRUE(Input::GetKey(KeyCode::Alpha1));
  ASSERT_EQ(console.size(), 1u);
  EXPECT_EQ(console[0].first, 4);
  // Only the text around the console line is trimmed. The three spaces inside it must survive.
  EXPECT_EQ(console[0].second, "seat   driver");
  EXPECT_TRUE(player.Finished());
  EXPECT_FALSE(player.Playing());
}

}  // namespace

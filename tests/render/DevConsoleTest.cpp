/*
 * Checks how the developer console splits a line into a command name and its arguments, and how it
 * reports failure. Each test builds a Runtime first and takes the console from it as a service.
 * Execute returns whether the command succeeded, and the reason for a failure is read from a
 * LogCapture created before the commands run.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/devtools/DevConsole.h"

using namespace Engine;

TEST(DevConsole, RunsCommandsByNameWithTheRestOfTheLine) {
  Runtime runtime;
  DevConsole& console = runtime.Service<DevConsole>();
  std::vector<std::string> got;
  ASSERT_TRUE(console.Register("gsave", "copies the save", [&](std::string_view a) { got.emplace_back(a); }));
  EXPECT_TRUE(console.Execute("gsave"));
  // Spaces around the name and at the end are dropped, but those inside the arguments stay, so
  // JSON arrives intact.
  EXPECT_TRUE(console.Execute("  gsave   {\"a\": 1} two  "));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], "");
  EXPECT_EQ(got[1], "{\"a\": 1} two");

  // Replacing keeps one command; a bad name is refused.
  console.Register("gsave", "again", [&](std::string_view) { got.emplace_back("new"); });
  console.Execute("gsave");
  EXPECT_EQ(got.back(), "new");
  // The first space ends the name, so a name containing one could never be called; the refusal
  // must not leave "two" behind either.
  EXPECT_FALSE(console.Register("two words", "", [](std::string_view) {}));
  EXPECT_FALSE(console.Has("two"));
}

TEST(DevConsole, UnknownAndFailingCommandsReportFailure) {
  Runtime runtime;
  DevConsole& console = runtime.Service<DevConsole>();
  LogCapture log;
  EXPECT_FALSE(console.Execute("nosuch 1"));
  EXPECT_TRUE(log.Contains("unknown command: nosuch"));
  EXPECT_FALSE(console.Execute("   "));
  // Execute catches the exception and logs its text, so a throwing command does not take the
  // caller down.
  console.Register("boom", "", [](std::string_view) { throw std::runtime_error("bad json"); });
  EXPECT_FALSE(console.Execute("boom"));
  EXPECT_TRUE(log.Contains("boom failed: bad json"));
  // A command may remove itself while running.
  console.Register("once", "", [&](std::string_view) { console.Unregister("once"); });
  EXPECT_TRUE(console.Execute("once"));
  EXPECT_FALSE(console.Has("once"));
}

TEST(DevConsole, MoveShiftsANamedObjectWithItsChildren) {
  Runtime runtime;
  DevConsole& console = runtime.Service<DevConsole>();
  LogCapture log;
  GameObject* car = GameObject::Create("Starter Car");
  car->GetTransform()->SetPosition(Vec3(1, 2, 3));
  GameObject* seat = GameObject::Create("Seat");
  seat->GetTransform()->SetParent(car->GetTransform(), false);
  seat->GetTransform()->SetLocalPosition(Vec3(0, 1, 0));
  // The last three words are the offset and everything before them is the name, which may
  // therefore contain spaces. The offset is added to the position: 1 + 999000 = 999001 and 3 - 0.5
  // = 2.5.
  EXPECT_TRUE(console.Execute("move Starter Car 999000 0 -0.5"));
  EXPECT_EQ(car->GetTransform()->Position(), Vec3(999001, 2, 2.5f));
  EXPECT_EQ(seat->GetTransform()->Position(), Vec3(999001, 3, 2.5f));

  for (const char* bad :
       {"move Starter Car 1 2", "move Starter Car 1 2 x", "move Starter Car 1 2 3m", "move Starter Car nan 0 0",
        "move Nobody 1 2 3", "move 1 2 3", "move Starter Car 1e30 1e30 1e30", "move Starter Car 0 0 -1e38",
        "move Starter Car 9001000 0 0"}) {
    // A refused move must leave the car where it was, so the whole line is checked before anything
    // is written.
    EXPECT_FALSE(console.Execute(bad)) << bad;
    EXPECT_EQ(car->GetTransform()->Position(), Vec3(999001, 2, 2.5f)) << bad;
  }
  EXPECT_TRUE(log.Contains("move failed: no object named 'Nobody'"));
  // Past the world's edge positions lose their metres and the road's cell maths overflow.
  EXPECT_TRUE(log.Contains("move failed: move would take 'Starter Car' beyond 10000000 m from the origin"));
  // The limit itself is allowed: 999001 + 9000999 is exactly 10000000, while 9001000 above went
  // one metre past it.
  EXPECT_TRUE(console.Execute("move Starter Car 9000999 0 0"));
  EXPECT_EQ(car->GetTransform()->Position().x, 1e7f);
}

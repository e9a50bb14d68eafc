// rustwind-save run as a separate process on real files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <vector>

#include "SaveFixtures.h"
#include "engine/core/Storage.h"
#include "game/persistence/SaveJson.h"

#ifdef RW_SAVE_TOOL

// POSIX leaves this declaration to the program; passing it to posix_spawn gives the child the
// test's own environment.
extern char** environ;
namespace fs = std::filesystem;

namespace {

// The exit code stays -1 when the spawn fails or a signal ends the child, so neither can look like
// exit 0.
struct ToolRun {
  int exitCode = -1;
  std::string out, err;
};

// Runs the tool with stdout and stderr sent to two files, waits for it, then reads both back.
// Every call truncates and reuses the same files, so runs must follow one another.
ToolRun Tool(std::vector<std::string> args) {
  const fs::path dir = fs::path(Engine::Paths::DataFolder()) / "tool-run";
  fs::create_directories(dir);
  const std::string outPath = (dir / "out").string(), errPath = (dir / "err").string();
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  // These actions apply in the child only; the test's own descriptors 1 and 2 stay as they are.
  posix_spawn_file_actions_addopen(&files, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // By convention argv[0] is the program itself, so callers pass only what follows it.
  args.insert(args.begin(), RW_SAVE_TOOL);
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must stay unchanged until the spawn has
  // returned.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ToolRun run;
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, RW_SAVE_TOOL, &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  EXPECT_EQ(rc, 0);
  // With no child pid would still be 0, and waitpid would then wait for any child in the process
  // group.
  if (rc != 0) return run;
  int status = 0;
  waitpid(pid, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = Engine::ReadFile(outPath).value_or("");
  run.err = Engine::ReadFile(errPath).value_or("");
  return run;
}

// A failed write is recorded as a test failure, but the path is returned all the same.
std::string WriteInput(const std::string& name, const std::string& text) {
  const fs::path dir = fs::path(Engine::Paths::DataFolder()) / "tool-input";
  fs::create_directories(dir);
  const std::string path = (dir / name).string();
  EXPECT_TRUE(Engine::WriteFileAtomic(path, text));
  return path;
}

TEST(SaveTool, PrintsChecksAndIndentsAValidSaveWithoutTouchingIt) {
  // Valid but not canonical: reordered, spaced, a missing list, an unknown key.
  const YG::SavesYG save = SaveFixtures::OneOfEach();
  std::string input = YG::ToPrettyJson(save, 4);
  // Position 1 is just after the opening brace, so the unknown key becomes the first member and
  // its trailing comma is valid.
  input.insert(1, "\"FromAnotherVersion\": [1, {\"a\": null}],\n");
  const std::string path = WriteInput("valid.json", input);
  // Taken after the write, so even a rewrite with identical bytes would show at the end.
  const auto stamp = fs::last_write_time(path);

  const std::string canonical = YG::ToJson(save) + "\n";
  for (const char* mode : {"", "--print"}) {
    // The empty mode stands for no option at all, which must act like --print.
    const ToolRun r = mode[0] ? Tool({mode, path}) : Tool({path});
    EXPECT_EQ(r.exitCode, 0) << mode << r.err;
    EXPECT_EQ(r.out, canonical) << mode;
    EXPECT_EQ(r.err, "");
  }

  const ToolRun pretty = Tool({"--pretty", path});
  EXPECT_EQ(pretty.exitCode, 0) << pretty.err;
  EXPECT_EQ(pretty.out, YG::ToPrettyJson(save) + "\n");
  EXPECT_NE(pretty.out.find("\n  \"Session\": {\n    \"HasSave\": true,"), std::string::npos) << pretty.out;

  const ToolRun check = Tool({"--check", path});
  EXPECT_EQ(check.exitCode, 0);
  EXPECT_EQ(check.out, "ok\n");

  EXPECT_EQ(Engine::ReadFile(path), input);
  EXPECT_EQ(fs::last_write_time(path), stamp);
}

TEST(SaveTool, ReportsWhyAFileIsNotASave) {
  // After the comma that follows 0.5 the parser needs another key but meets the closing brace, so
  // the error names the enclosing Position.
  const std::string text = R"({"Session":{"Segments":[{"Position":{"x":0.5,}}]}})";
  const std::string path = WriteInput("broken.json", text);
  for (const char* mode : {"--check", "--print", "--pretty"}) {
    const ToolRun r = Tool({mode, path});
    EXPECT_EQ(r.exitCode, 1) << mode;
    EXPECT_EQ(r.out, "") << mode;
    EXPECT_NE(r.err.find("expected a key string at Session.Segments[0].Position"), std::string::npos) << r.err;
  }
  EXPECT_EQ(Engine::ReadFile(path), text);
  EXPECT_FALSE(fs::exists(path + ".broken")) << "the tool never moves files";

  // A field the game would read as its fresh value is valid, with a warning.
  const std::string tolerated = WriteInput("tolerated.json", R"({"Session":{"Segments":[{"Position":{"x":0.5}}]}})");
  const ToolRun warned = Tool({"--check", tolerated});
  EXPECT_EQ(warned.exitCode, 0);
  EXPECT_EQ(warned.out, "ok\n");
  // Column 42 is where 0.5 starts, counted from 1. The warning goes to stderr, leaving stdout with
  // the plain verdict.
  EXPECT_EQ(warned.err, tolerated +
                            ": warning: Session.Segments[0].Position.x: expected an integer, got a fraction (line 1, "
                            "column 42); the fresh value is used\n");

  const ToolRun missing = Tool({"--check", path + ".nothing"});
  EXPECT_NE(missing.exitCode, 0);
  EXPECT_NE(missing.err.find("cannot read"), std::string::npos) << missing.err;

  EXPECT_NE(Tool({"--check", "--pretty", path}).exitCode, 0) << "one mode at a time";
}

}  // namespace

#endif

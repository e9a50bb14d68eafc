#pragma once
// The built game run once under a virtual display, to the frame it writes as
// a PNG, and that picture read back for a test to look at.

#include <stb_image.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace TestSupport {

struct AppScreenshot {
  bool ran = false;  ///< false when xvfb-run is not installed
  int exitCode = -1;
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;

  // Runs `app ARGS --screenshot PNG [--input-script SCRIPT] --data-dir DIR` at
  // 1280x720 in a fresh folder named after `name`; SCRIPT holds `script` when
  // it is not empty. The log is printed when the game fails; with RW_SHOTS_DIR
  // set the picture is kept there as <name>.png.
  static AppScreenshot Take(const std::string& app, const std::string& name, const std::string& args,
                            const std::string& script = "") {
    AppScreenshot shot;
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) return shot;
    const auto dir = std::filesystem::temp_directory_path() / ("rw-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string png = (dir / (name + ".png")).string();
    const std::string log = (dir / "log.txt").string();
    std::string scriptArg;
    if (!script.empty()) {
      std::ofstream((dir / "input.txt").string()) << script;
      scriptArg = " --input-script '" + (dir / "input.txt").string() + "'";
    }
    // The display stack's allocations cannot be traced back (drivers without
    // frame pointers), so the child skips the leak check; the unit tests keep ours checked.
    const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x720x24' '" + app + "' " + args +
                            " --screenshot '" + png + "'" + scriptArg + " --data-dir '" + dir.string() + "' > '" + log +
                            "' 2>&1";
    shot.exitCode = std::system(cmd.c_str());
    int n = 0;
    if (uint8_t* data = stbi_load(png.c_str(), &shot.width, &shot.height, &n, 4)) {
      shot.rgba.assign(data, data + static_cast<size_t>(shot.width) * static_cast<size_t>(shot.height) * 4);
      stbi_image_free(data);
    }
    if (shot.exitCode != 0) std::system(("cat '" + log + "'").c_str());
    std::error_code ec;
    if (const char* keep = std::getenv("RW_SHOTS_DIR"); keep && *keep && shot.exitCode == 0)
      std::filesystem::copy_file(png, std::filesystem::path(keep) / (name + ".png"),
                                 std::filesystem::copy_options::overwrite_existing, ec);
    std::filesystem::remove_all(dir, ec);
    shot.ran = true;
    return shot;
  }

  const uint8_t* At(int x, int y) const {
    return &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
  }
  // Pixels of a region (y down from the top) whose red, green and blue pass the test.
  template <class F>
  int Count(int x0, int y0, int x1, int y1, F test) const {
    int count = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint8_t* p = At(x, y);
        count += test(p[0], p[1], p[2]) ? 1 : 0;
      }
    return count;
  }
};

}  // namespace TestSupport

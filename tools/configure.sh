#!/usr/bin/env bash
# Configures a build tree from a preset of CMakePresets.json: release
# (build-release), debug-sanitizer (build-debug) or fuzz (build-fuzz); extra
# arguments go to cmake. ccache is the compiler launcher when it is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
  echo "usage: tools/configure.sh release|debug-sanitizer|fuzz [cmake arguments...]" >&2
  exit 2
fi
preset="$1"
shift
launcher=""  # an empty launcher also clears one cached before ccache was removed
if command -v ccache > /dev/null 2>&1; then launcher=ccache; fi
exec cmake --preset "$preset" -DCMAKE_C_COMPILER_LAUNCHER="$launcher" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" "$@"

#!/usr/bin/env bash
# Renders the game's sounds in the usual situations (the starter, idle,
# throttle, rolling, steps, a shot, a mix) offline through OpenAL Soft's
# loopback device to wave files in DIR, and prints their levels and spectra.
# Uses the release tree when it is configured, else the debug one.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 1 ]; then
  echo "usage: tools/sound-report.sh DIR" >&2
  exit 2
fi
mkdir -p "$1"
dir="$(cd "$1" && pwd)"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD/..}" CCACHE_NOHASHDIR=1
build=build-release
[ -d "$build" ] || build=build-debug
if [ ! -d "$build" ]; then
  bash tools/configure.sh release > /dev/null
  build=build-release
fi
cmake --build "$build" -j "${JOBS:-6}" --target rw_tests_audio > /dev/null
RW_SOUND_REPORT_DIR="$dir" "$build/tests/audio/rw_tests_audio" --gtest_also_run_disabled_tests \
  --gtest_filter=SoundReport.DISABLED_Render | sed -n '/^file /,/^levels in/p'

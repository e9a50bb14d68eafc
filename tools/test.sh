#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
jobs=$(nproc)
bash tools/configure.sh debug-sanitizer > /dev/null
cmake --build build-debug -j "$jobs"
cd build-debug
ctest --output-on-failure -j "$jobs" "$@"

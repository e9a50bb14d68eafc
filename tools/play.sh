#!/usr/bin/env bash
# Builds the release game and starts it; extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DRW_TESTS=OFF >/dev/null
cmake --build build-release -j "$(nproc)" --target rustwind
exec ./build-release/app/rustwind "$@"

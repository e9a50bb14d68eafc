#!/usr/bin/env bash
# Builds the release game and its save tool and starts the game; extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
bash tools/configure.sh release -DRW_TESTS=OFF > /dev/null
cmake --build build-release -j "$(nproc)" --target rustwind rustwind-save
exec ./build-release/app/rustwind "$@"

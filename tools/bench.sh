#!/usr/bin/env bash
# Builds the release benchmarks and runs them all.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
bash tools/configure.sh release > /dev/null
cmake --build build-release -j "$(nproc)"
for b in build-release/bench/*/rw_bench_*; do
  [ -x "$b" ] && "$b" "$@"
done

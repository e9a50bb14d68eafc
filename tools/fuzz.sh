#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for SECONDS (default 60) on a
# scratch copy of its seed corpus in fuzz/corpus/<target>. Fails when a target
# finds a crash, a leak, a timeout or runs out of memory; the input that did it
# is kept in build-fuzz/artifacts/<target>/.
#   bash tools/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
bash tools/setup.sh

# clang and libFuzzer's runtime come with the packages (clang, libclang-rt-14-dev).
bash tools/configure.sh fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzz_save_reader fuzz_content_file fuzz_input_script

# target, longest input: a little above the largest real file of its kind.
targets=(
  "fuzz_save_reader 65536"
  "fuzz_content_file 65536"
  "fuzz_input_script 8192"
)
failed=0
summary=()
for entry in "${targets[@]}"; do
  read -r target maxlen <<<"$entry"
  name="${target#fuzz_}"
  work="build-fuzz/corpus-run/$name"
  artifacts="build-fuzz/artifacts/$name"
  log="build-fuzz/$name.log"
  rm -rf "$work" "$artifacts"
  mkdir -p "$work" "$artifacts"
  cp fuzz/corpus/"$name"/* "$work"/
  echo "fuzz: $target for ${seconds}s"
  if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "build-fuzz/fuzz/$target" -max_total_time="$seconds" -max_len="$maxlen" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" >"$log" 2>&1; then
    result="ok"
  else
    result="FAILED (see $log and $artifacts)"
    failed=1
    tail -n 60 "$log"
  fi
  done_line="$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true)"
  summary+=("$target: $result; ${done_line:-no final line}")
done
printf 'fuzz: %s\n' "${summary[@]}"
exit "$failed"

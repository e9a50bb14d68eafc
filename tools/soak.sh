#!/usr/bin/env bash
# A long unattended drive: the release game runs headless for MINUTES of game
# time with the car held in its lane at SPEED km/h and its tank topped up,
# logging a stats line every game minute. Prints the table (p99.9 and the
# longest frame of each minute, and the system that cost that frame most),
# then one line for scripts:
#   soak minutes=M distance_km=D rss_start_mb=A rss_end_mb=B median_first_ms=X
#        median_last_ms=Y p99_first_ms=P p99_last_ms=Q p99_worst_ms=W
#        max_ms=L max_minute=N max_cause=SYSTEM max_cause_ms=C
# SYSTEM is one of streaming, physics, starts (new components' Start),
# game_update, save, render_prep, destroy (end-of-frame destruction).
# Usage: bash tools/soak.sh MINUTES [SPEED_KMH]
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:?usage: bash tools/soak.sh MINUTES [SPEED_KMH]}
speed=${2:-102}
case "$minutes" in ''|*[!0-9]*) echo "soak: MINUTES must be a whole number" >&2; exit 2 ;; esac
[ "$minutes" -ge 1 ] || { echo "soak: MINUTES must be at least 1" >&2; exit 2; }

bash tools/setup.sh
bash tools/configure.sh release >/dev/null
cmake --build build-release -j "$(( $(nproc) < 6 ? $(nproc) : 6 ))" --target rustwind >/dev/null

fps=60
frames=$(( minutes * 60 * fps + 600 ))  # the last minute's line comes just after it ends
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{
  echo "# build the starting car from its loose parts, fill it, sit in it, start it and let the driver take the wheel"
  echo "20 console assemble"
  echo "25 console refuel"
  echo "30 console seat"
  echo "40 console ignition"
  echo "50 console autodrive $speed"
  echo "60 console soakstats 60"
  # Fuel is not what this run measures: top the tank up every 50 s.
  for (( f = 3000; f < frames; f += 3000 )); do echo "$f console refuel"; echo "$f console feed"; done
} > "$work/drive.txt"

log="$work/soak.log"
./build-release/app/rustwind --headless --new-game --frames "$frames" --dt "$(awk "BEGIN{print 1/$fps}")" \
  --data-dir "$work/data" --input-script "$work/drive.txt" > "$log" 2>&1 || {
  echo "soak: the game failed; its last lines:" >&2
  tail -n 20 "$log" >&2
  exit 1
}

grep -o 'stats t_s=.*' "$log" | awk -v minutes="$minutes" '
  function field(name,   i, kv) {
    for (i = 2; i <= NF; ++i) { split($i, kv, "="); if (kv[1] == name) return kv[2] }
    return ""
  }
  # The system that took the largest share of the minute dearest frame.
  function cause(   i, kv, best, bestMs) {
    best = "none"; bestMs = -1
    for (i = 2; i <= NF; ++i) {
      split($i, kv, "=")
      if (kv[1] ~ /^worst_.*_ms$/ && kv[2] + 0 > bestMs) { bestMs = kv[2] + 0; best = substr(kv[1], 7, length(kv[1]) - 9) }
    }
    causeMs = bestMs
    return best
  }
  BEGIN {
    printf "%6s %11s %8s %8s %7s %9s %10s %9s %9s %9s  %s\n", "minute", "distance_km", "rss_mb", "objects", "bodies", "simulated", "median_ms", "p99_ms", "p999_ms", "max_ms", "max_cause"
    maxMs = -1; p99w = 0
  }
  {
    ++n
    d = field("distance_m") / 1000; rss = field("rss_mb"); med = field("frame_ms_median"); p99 = field("frame_ms_p99")
    mx = field("frame_ms_max") + 0; c = cause()
    printf "%6d %11.1f %8.2f %8d %7d %9d %10.4f %9.4f %9.4f %9.4f  %s %.3f\n", n, d, rss, field("objects"), field("bodies"), field("simulated"), med, p99, field("frame_ms_p999"), mx, c, causeMs
    if (n == 1) { rss0 = rss; med0 = med; p990 = p99 }
    rss1 = rss; med1 = med; p991 = p99; dist = d
    if (p99 + 0 > p99w) p99w = p99 + 0
    if (mx > maxMs) { maxMs = mx; maxMinute = n; maxCause = c; maxCauseMs = causeMs }
  }
  END {
    if (n == 0) { print "soak: the game logged no stats" > "/dev/stderr"; exit 1 }
    printf "soak minutes=%d distance_km=%.1f rss_start_mb=%.2f rss_end_mb=%.2f median_first_ms=%.4f median_last_ms=%.4f p99_first_ms=%.4f p99_last_ms=%.4f p99_worst_ms=%.4f max_ms=%.4f max_minute=%d max_cause=%s max_cause_ms=%.4f\n", minutes, dist, rss0, rss1, med0, med1, p990, p991, p99w, maxMs, maxMinute, maxCause, maxCauseMs
  }'

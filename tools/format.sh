#!/usr/bin/env bash
# Formats the C++ sources with the repository's .clang-format, or with --check
# lists the files that differ from it and fails. Needs Debian's clang-format 14
# (other versions format some constructs differently).
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  *) echo "usage: tools/format.sh [--check]" >&2; exit 2 ;;
esac
tool=""
for t in clang-format-14 clang-format; do
  if command -v "$t" > /dev/null 2>&1 && "$t" --version | grep -q 'version 14\.'; then tool="$t"; break; fi
done
if [ -z "$tool" ]; then
  echo "tools/format.sh: clang-format 14 not found (apt-get install clang-format-14)" >&2
  exit 2
fi
mapfile -d '' files < <(find engine game app tests bench fuzz -type f \
  \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.cc' \) -print0 | sort -z)
if [ "$check" = 0 ]; then
  "$tool" -i --style=file "${files[@]}"
  exit 0
fi
# One run over all files; each differing place is a "file:line:col: error" line.
out="$("$tool" --style=file --dry-run "${files[@]}" 2>&1 || true)"
bad="$(printf '%s\n' "$out" | grep -E '^[^ ]+:[0-9]+:[0-9]+: (error|warning):' | cut -d: -f1 | sort -u || true)"
if [ -n "$bad" ]; then
  printf '%s\n' "$bad"
  places="$(printf '%s\n' "$out" | grep -cE '^[^ ]+:[0-9]+:[0-9]+: (error|warning):' || true)"
  echo "tools/format.sh: $places place(s) in $(printf '%s\n' "$bad" | wc -l) file(s) differ from .clang-format; run bash tools/format.sh" >&2
  exit 1
fi

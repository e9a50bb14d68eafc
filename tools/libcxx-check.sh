#!/usr/bin/env bash
# Compiles every source of a configured build tree with clang++ against LLVM's
# C++ library (libc++, as the Android NDK and Emscripten ship), syntax only:
# catches standard-library calls that exist only in GNU's libstdc++.
# usage: tools/libcxx-check.sh [BUILD_DIR] (default build-debug; needs clang
# and Debian's libc++-dev and libc++abi-dev)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-debug}"
if [ ! -f "$build/compile_commands.json" ]; then
  echo "no $build/compile_commands.json: configure first (tools/configure.sh debug-sanitizer)" >&2
  exit 2
fi
if ! echo '#include <vector>' | clang++ -stdlib=libc++ -x c++ -fsyntax-only - 2> /dev/null; then
  echo "clang++ with libc++ is not usable: apt-get install clang libc++-dev libc++abi-dev" >&2
  exit 2
fi
python3 - "$build/compile_commands.json" "${JOBS:-6}" << 'EOF'
import json, shlex, subprocess, sys
from concurrent.futures import ThreadPoolExecutor

entries = [e for e in json.load(open(sys.argv[1])) if e["file"].endswith(".cpp")]

def check(e):
    args = shlex.split(e["command"]) if "command" in e else list(e["arguments"])
    out, keep, skip = ["clang++", "-stdlib=libc++", "-fsyntax-only", "-Wno-unknown-warning-option"], True, False
    for a in args[1:]:
        if skip:
            skip = False
            continue
        if a in ("-o", "-c"):
            skip = a == "-o"
            continue
        # the library is checked here, not clang's warnings
        if a.startswith("-fsanitize") or a in ("-fno-sanitize-recover=undefined", "-Werror"):
            continue
        out.append(a)
    r = subprocess.run(out, cwd=e["directory"], capture_output=True, text=True)
    return e["file"], r.returncode, r.stderr

failed = 0
with ThreadPoolExecutor(int(sys.argv[2])) as pool:
    for name, rc, err in pool.map(check, entries):
        if rc:
            failed += 1
            print(f"FAIL {name}\n{err[:2000]}")
print(f"libc++ check: {len(entries) - failed} of {len(entries)} sources compile")
sys.exit(1 if failed else 0)
EOF

#!/usr/bin/env bash
# Tests the browser build in a real browser: builds it (tools/web.sh), serves
# it on 127.0.0.1 and drives Debian's Chromium, headless, with the npm driver
# pinned in web/package-lock.json (no browser download). With RW_DESKTOP_GAME
# set to the desktop build's rustwind, a new game's frame is compared with the
# desktop's GL ES frame of the same seed. Shots and figures: build-web/test-out/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash tools/web.sh
if ! command -v chromium > /dev/null; then
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q chromium
fi
if [ ! -d web/node_modules/playwright-core ] || [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; then
  (cd web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund)
fi
port="${RW_WEB_PORT:-$((20000 + RANDOM % 20000))}"
python3 web/serve.py build-web/app "$port" > build-web/serve.log 2>&1 &
server=$!
trap 'kill "$server" 2> /dev/null || true' EXIT
for _ in $(seq 50); do
  if python3 -c "import urllib.request,sys; urllib.request.urlopen('http://127.0.0.1:$port/index.html')" 2> /dev/null; then break; fi
  sleep 0.1
done
rc=0
RW_WEB_URL="http://127.0.0.1:$port/" RW_WEB_OUT="$root/build-web/test-out" node --test --test-concurrency=1 web/test/ || rc=$?
# Checks with an open fault count as todos for node: say which and why.
python3 - "$root/build-web/test-out/figures.json" << 'EOF'
import json, sys
try:
    figures = json.load(open(sys.argv[1]))
except (OSError, ValueError):
    sys.exit(0)
for name, k in figures.get("known", {}).items():
    print(f"[web-test] known fault, {k['result'].upper()}: {name}: {k['reason']}" +
          (f" ({k['error']})" if k.get("error") else ""))
print("[web-test] figures: " + json.dumps({k: v for k, v in figures.items() if k != "known"}))
EOF
exit "$rc"

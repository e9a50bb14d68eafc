#!/usr/bin/env bash
# Fails when code outside the module that owns a third-party library includes
# its headers: Bullet belongs to engine/physics, SDL to the platform edges
# (render, input, devtools, platform, app), GL to the renderer. The build links
# them privately, so such an include would break anyway; this names the file.
# With --self-test it first proves that it flags a planted include.
set -euo pipefail
root="${1:?usage: check_walls.sh ROOT [--self-test]}"

# scan DIR...: prints "file: include" for each include that crosses a wall.
scan() {
  local bad=0 f line
  while IFS= read -r -d '' f; do
    local rel="${f#"$root"/}"
    while IFS= read -r line; do
      case "$rel" in
        engine/physics/*) ;;
        *) if [[ "$line" =~ \<(bt[A-Za-z]*|LinearMath/|BulletCollision/|BulletDynamics/|bullet/) || "$line" =~ engine/physics/BulletWorld\.h ]]; then
             echo "$rel: $line (Bullet is private to engine/physics)"; bad=1
           fi ;;
      esac
      case "$rel" in
        engine/render/* | engine/input/* | engine/devtools/* | engine/platform/* | app/*) ;;
        *) if [[ "$line" =~ \<SDL(2/)?[A-Za-z_]*\.h\> ]]; then
             echo "$rel: $line (SDL is private to the engine's platform edges)"; bad=1
           fi ;;
      esac
      case "$rel" in
        engine/render/*) ;;
        *) if [[ "$line" =~ \<(epoxy|GL|GLES[0-9]*)/ ]]; then
             echo "$rel: $line (GL is private to engine/render)"; bad=1
           fi ;;
      esac
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include' "$f" || true)
  done < <(find "$@" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 2> /dev/null)
  return $bad
}

if [ "${2:-}" = "--self-test" ]; then
  tmp="$(mktemp -d)"
  trap 'rm -rf "$tmp"' EXIT
  mkdir -p "$tmp/game/x" "$tmp/engine/physics"
  printf '#include <btBulletDynamicsCommon.h>\n' > "$tmp/game/x/A.cpp"
  printf '#include <SDL.h>\n#include <epoxy/gl.h>\n' > "$tmp/game/x/B.h"
  printf '#include <btBulletDynamicsCommon.h>\n' > "$tmp/engine/physics/Ok.cpp"
  out="$(root="$tmp" && scan "$tmp/game" "$tmp/engine" || true)"
  if [ "$(printf '%s\n' "$out" | grep -c .)" != 3 ] || printf '%s' "$out" | grep -q Ok.cpp; then
    echo "self-test failed: expected the three planted includes in game/, got:" >&2
    printf '%s\n' "$out" >&2
    exit 1
  fi
fi
cd "$root"
if ! scan "$root/engine" "$root/game"; then
  echo "check_walls: third-party headers included outside their module" >&2
  exit 1
fi
echo "check_walls: no third-party header outside its module"

#!/usr/bin/env bash
# The browser build (WebGL 2). `bash tools/web.sh` installs Debian's emscripten,
# builds the compiled dependencies from Debian's source packages (the desktop's
# versions, cached by version under ~/.cache/rustwind-web) and the game into
# build-web/. `bash tools/web.sh serve [PORT]` serves build-web/ on 127.0.0.1.
set -euo pipefail
shopt -s inherit_errexit  # a failing step inside $(...) stops the build too
root="$(cd "$(dirname "$0")/.." && pwd)"
cache="${RW_WEB_CACHE:-$HOME/.cache/rustwind-web}"
out="${RW_WEB_OUT:-$root/build-web}"
jobs="${RW_WEB_JOBS:-6}"
# Debian's emcc runs its tools with node and finds their modules here.
export NODE_PATH=/usr/share/nodejs

if [ "${1:-}" = "serve" ]; then
  exec python3 "$root/web/serve.py" "$out/app" "${2:-8080}"
fi

log() { echo "[web] $*" >&2; }

# ---- tools ---------------------------------------------------------------
need=()
command -v emcc > /dev/null || need+=(emscripten)
command -v dpkg-source > /dev/null || need+=(dpkg-dev)
command -v pkg-config > /dev/null || need+=(pkg-config)
command -v node > /dev/null || need+=(nodejs)
for p in nlohmann-json3-dev libfmt-dev libglm-dev libcli11-dev libstb-dev fonts-dejavu-core fonts-droid-fallback; do
  dpkg-query -W -f='${Status}' "$p" 2> /dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  log "installing ${need[*]}"
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${need[@]}"
fi

# Source packages come from the same archive as the system's binary packages.
ensure_deb_src() {
  local list=/etc/apt/sources.list.d/rustwind-deb-src.sources
  [ -f "$list" ] && return 0
  log "adding a deb-src entry made from the system's Debian sources"
  local from=/etc/apt/sources.list.d/debian.sources
  if [ -f "$from" ]; then
    sed 's/^Types:.*/Types: deb-src/' "$from" > "$list"
  else
    grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > "${list%.sources}.list"
    rm -f "$list"
    touch "$list"
  fi
  apt-get update -q >&2
}

# Version of the binary package the desktop build uses, e.g. 2.26.5+dfsg-1,
# and of the source package it was built from (no binNMU suffix).
installed_version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || true; }
source_version() { dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null || true; }

# Unpacks source package SRC at the version of binary package BIN into the
# cache; prints the unpacked folder.
fetch_source() {
  local src="$1" bin="$2" version dir
  version="$(source_version "$bin")"
  if [ -z "$version" ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$bin" >&2
    version="$(source_version "$bin")"
  fi
  dir="$cache/src/$src-$version"
  if [ ! -f "$dir/.unpacked" ]; then
    ensure_deb_src
    rm -rf "$dir"
    mkdir -p "$dir"
    log "fetching source $src=$version"
    (cd "$dir" && apt-get source -q --only-source "$src=$version" >&2)
    [ -n "$(find "$dir" -mindepth 1 -maxdepth 1 -type d)" ] || { log "no source for $src=$version"; exit 1; }
    touch "$dir/.unpacked"
  fi
  # The unpacked tree is the one folder beside the .dsc.
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

# ccache speeds rebuilds where it is installed (CCACHE_DISABLE=1 turns it off).
launcher=""
if command -v ccache > /dev/null 2>&1; then launcher=ccache; fi
launch=(-DCMAKE_C_COMPILER_LAUNCHER="$launcher" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher")

# Builds a CMake source tree with emcmake into PREFIX (once per version).
# TARGETS (space-separated, may be empty) limits the build to those libraries;
# they and the tree's headers are then copied instead of installed.
build_cmake_dep() {
  local name="$1" bin="$2" src="$3" targets="$4"
  shift 4
  local version prefix
  version="$(source_version "$bin")"
  [ -n "$version" ] || DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$bin" >&2
  version="$(source_version "$bin")"
  prefix="$cache/$name-$version$flavour"
  if [ -f "$prefix/.built" ]; then
    echo "$prefix"
    return 0
  fi
  local tree
  tree="$(fetch_source "$src" "$bin")"
  log "building $name $version"
  rm -rf "$prefix" "$cache/build/$name"
  emcmake cmake -S "$tree" -B "$cache/build/$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_C_FLAGS="$dep_flags" -DCMAKE_CXX_FLAGS="$dep_flags" "${launch[@]}" "$@" >&2
  if [ -n "$targets" ]; then
    # shellcheck disable=SC2086  # the list splits into targets
    cmake --build "$cache/build/$name" -j "$jobs" --target $targets >&2
    mkdir -p "$prefix/lib" "$prefix/include/$name"
    for t in $targets; do
      find "$cache/build/$name" -name "lib$t.a" -exec cp {} "$prefix/lib/" \;
      [ -f "$prefix/lib/lib$t.a" ] || { log "$name: lib$t.a was not built"; exit 1; }
    done
    (cd "$tree/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/$name/" \;)
  else
    cmake --build "$cache/build/$name" -j "$jobs" >&2
    cmake --install "$cache/build/$name" >&2
  fi
  rm -rf "$cache/build/$name"
  touch "$prefix/.built"
  echo "$prefix"
}

# The game runs its save writer and navigation builder as threads: every
# object in the link is compiled for shared memory.
dep_flags="-pthread"
flavour="-pthread-lean"
mkdir -p "$cache"
# SDL: only what the game calls (window, events, controllers, files, URL);
# sound is Emscripten's OpenAL.
# Its configure checks' results are known for the compiler we test with.
sdl_checks=()
if [ "$(installed_version emscripten)" = "3.1.6~dfsg-5" ]; then sdl_checks=(-C "$root/cmake/web-sdl-checks.cmake"); fi
sdl2="$(build_cmake_dep sdl2 libsdl2-dev libsdl2 "" "${sdl_checks[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_AUDIO=OFF -DSDL_RENDER=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_POWER=OFF -DSDL_SENSOR=OFF \
  -DSDL_LOCALE=OFF -DSDL2_DISABLE_SDL2MAIN=ON)"
# Bullet: the three libraries the game links.
bullet="$(build_cmake_dep bullet libbullet-dev bullet "BulletDynamics BulletCollision LinearMath" -DBUILD_BULLET3=OFF -DBUILD_DEMOS=OFF -DBUILD_EXTRAS=OFF \
  -DBUILD_UNIT_TESTS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF \
  -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=ON -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF)"
recast="$(build_cmake_dep recast librecast-dev recastnavigation "" -DRECASTNAVIGATION_DEMO=OFF \
  -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF)"
utf8proc="$(build_cmake_dep utf8proc libutf8proc-dev utf8proc "" -DUTF8PROC_ENABLE_TESTING=OFF)"

# Header-only libraries from the system's -dev packages, copied so that the
# web build never sees the rest of /usr/include.
headers="$cache/headers"
header_key="$(for p in nlohmann-json3-dev libfmt-dev libglm-dev libcli11-dev libstb-dev; do
  echo "$p=$(installed_version "$p")"
done | md5sum | cut -c1-12)"
if [ ! -f "$headers/.key-$header_key" ]; then
  rm -rf "$headers"
  mkdir -p "$headers/include"
  cp -r /usr/include/nlohmann /usr/include/fmt /usr/include/glm /usr/include/CLI "$headers/include/"
  cp -r /usr/include/stb "$headers/include/stb"
  touch "$headers/.key-$header_key"
fi

# ---- the game --------------------------------------------------------------
log "configuring build-web"
# -O1: clang 14 crashes splitting some of the game's coroutines for wasm at -O2 and above.
# Unity batches: a third of the compile time of one file per translation unit.
emcmake cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" -DRW_TESTS=OFF -DRW_BENCH=OFF -DRW_WERROR=ON \
  -DCMAKE_UNITY_BUILD="${RW_WEB_UNITY:-ON}" -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 "${launch[@]}" \
  -DRW_WEB_SDL2="$sdl2" -DRW_WEB_BULLET="$bullet" -DRW_WEB_RECAST="$recast" -DRW_WEB_UTF8PROC="$utf8proc" \
  -DRW_WEB_HEADERS="$headers/include" > "$cache/configure.log" 2>&1 || { cat "$cache/configure.log" >&2; exit 1; }
log "building build-web"
cmake --build "$out" -j "$jobs" --target rustwind
cp "$root/web/index.html" "$out/app/index.html"
log "built $out/app/index.html"

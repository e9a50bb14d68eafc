#!/usr/bin/env bash
# Installs the Debian packages the game, its tests and its benchmarks need.
# Quick no-op when everything is present. Root uses apt-get directly, others sudo.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libepoxy-dev libgl1-mesa-dri
  libbullet-dev librecast-dev
  libopenal-dev
  nlohmann-json3-dev libglm-dev libfmt-dev libcli11-dev
  libstb-dev fonts-dejavu-core fonts-droid-fallback
  libimgui-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev rapidjson-dev
  xvfb xauth
  clang libclang-rt-14-dev libutf8proc-dev ccache
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

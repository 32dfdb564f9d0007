#!/usr/bin/env bash
# Installs everything KT-SETUPER needs to build, run and test on Debian 12.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
PKGS=(
  build-essential cmake ninja-build pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-charts-dev qt6-multimedia-dev qt6-svg-dev
  libqt6opengl6-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-translations-l10n
  libqt6sql6-sqlite libqt6sql6-psql postgresql zlib1g-dev
  xvfb xauth time
  dpkg-dev desktop-file-utils appstream man-db groff-base
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

#!/usr/bin/env bash
# Installs what is needed, builds KT-SETUPER and makes its Debian package, build/kt-setuper_*.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR="${KT_BUILD_DIR:-build}"
(cd "$BUILD_DIR" && cpack --config CPackConfig.cmake >/dev/null)
ls "$BUILD_DIR"/kt-setuper_*.deb

#!/usr/bin/env bash
# Configures and builds KT-SETUPER into build/ (or $KT_BUILD_DIR), all targets or $KT_BUILD_TARGET.
# Extra arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${KT_BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${KT_BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
cmake --build "$BUILD_DIR" --parallel "$(nproc)" ${KT_BUILD_TARGET:+--target "$KT_BUILD_TARGET"}

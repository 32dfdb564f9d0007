#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: the normal build, then the sanitizer build
# (address + undefined) with the fuzz targets and engine/parser tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh -DKT_WERROR=ON
(cd "${KT_BUILD_DIR:-build}" && ctest --output-on-failure --timeout 300 -j "$(nproc)")
if [ "${KT_SKIP_SANITIZE:-0}" != "1" ]; then
  # Only the executables of the sanitize-labelled tests (engine, parsers, fuzz targets) are built here.
  KT_BUILD_DIR=build-asan KT_BUILD_TYPE=Debug KT_BUILD_TARGET=sanitize_tests \
    bash scripts/build.sh -DKT_SANITIZE=ON -DKT_WERROR=ON
  (cd build-asan && ctest --output-on-failure --timeout 300 -j "$(nproc)" -L sanitize)
fi

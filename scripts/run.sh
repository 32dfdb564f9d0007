#!/usr/bin/env bash
# Installs what is needed, builds and starts KT-SETUPER. With no serial adapter attached it starts the
# module simulator and runs the program against it. Arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
if [ "$#" -eq 0 ] && ! ls /dev/ttyUSB* /dev/ttyACM* /dev/rfcomm* >/dev/null 2>&1; then
  exec build/src/gui/ktsetuper --simulate
fi
exec build/src/gui/ktsetuper "$@"

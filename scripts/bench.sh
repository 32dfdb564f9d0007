#!/usr/bin/env bash
# Builds and runs the benchmarks (speed and memory). The transfer benchmark paces the simulator at the
# real line rate, so it takes about 80 s, the recovery benchmark about 220 s (clean, lost, corrupted,
# late answers of a busy module, an unpaced noisy line), the event log benchmark
# about 11 s, the provisioning benchmark about 40 s, the live change benchmark about 100 s, the records
# benchmark tens of minutes; pass --quick to leave them out.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
B="${KT_BUILD_DIR:-build}/bench"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
for b in bench_launch bench_config_file bench_module_window bench_voice_firmware bench_sites_check; do
  echo "== $b"
  /usr/bin/time -f "peak memory: %M KiB" "$B/$b"
done
if [ "${1:-}" != "--quick" ]; then
  echo "== bench_event_log"
  /usr/bin/time -f "peak memory: %M KiB" "$B/bench_event_log"
  echo "== bench_transfer"
  /usr/bin/time -f "peak memory: %M KiB" "$B/bench_transfer"
  echo "== bench_recovery"
  /usr/bin/time -f "peak memory: %M KiB" "$B/bench_recovery"
  echo "== bench_provision"
  /usr/bin/time -f "peak memory: %M KiB" "$B/bench_provision"
  echo "== bench_live_change"
  /usr/bin/time -f "peak memory: %M KiB" "$B/bench_live_change"
  # 10,000 modules x 10 versions and 1,000 archive entries on SQLite and on a private PostgreSQL
  # cluster: tens of minutes; KT_RECORDS_BENCH="150 10 50" for a smaller run.
  echo "== bench_records"
  # shellcheck disable=SC2086
  /usr/bin/time -f "peak memory: %M KiB" "$B/bench_records" ${KT_RECORDS_BENCH:-}
fi

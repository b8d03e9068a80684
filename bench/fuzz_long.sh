#!/usr/bin/env bash
# The profile fuzzer for a longer, set time (CI runs it for 30 s only). Writes the executions, their
# rate, the corpus it grew and the peak memory to bench/results/fuzz-long.md; a crash fails the run
# and keeps the input (tests/fuzz/run_fuzz.sh names it).
#
#   bash bench/fuzz_long.sh [SECONDS]      (default 1200; inputs up to 1024 bytes, which hold files of
#                                           a dozen sections, so that the runs stay short)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-1200}
log=$(mktemp "${TMPDIR:-/tmp}/quillmark-fuzz-long.XXXXXX")
trap 'rm -f "$log"' EXIT

started=$(date -u '+%Y-%m-%d %H:%M UTC')
status=0
QM_FUZZ_MAX_LEN=${QM_FUZZ_MAX_LEN:-1024} bash "$root/tests/fuzz/run_fuzz.sh" "$seconds" >"$log" 2>&1 || status=$?

stat() { awk -v k="stat::$1:" '$1 == k { print $2 }' "$log" | tail -1; }
runs=$(stat number_of_executed_units)
rate=$(stat average_exec_per_sec)
rss=$(stat peak_rss_mb)
corpus=$(grep -Eo 'corp: [0-9]+/[0-9]+[a-zA-Z]*' "$log" | tail -1 | cut -d' ' -f2)
coverage=$(grep -Eo 'cov: [0-9]+' "$log" | tail -1 | cut -d' ' -f2)

mkdir -p "$root/bench/results"
{
    echo "# The profile fuzzer, long run"
    echo
    echo "Started $started, $seconds s asked, inputs up to ${QM_FUZZ_MAX_LEN:-1024} bytes, on a 2-core machine"
    echo "shared with other work."
    echo
    echo "| result | executions | per second | coverage (edges) | corpus (entries/bytes) | peak RSS |"
    echo "|---|---|---|---|---|---|"
    if [ "$status" -eq 0 ]; then result="no failure"; else result="FAILED (exit $status)"; fi
    echo "| $result | ${runs:-?} | ${rate:-?} | ${coverage:-?} | ${corpus:-?} | ${rss:-?} MB |"
    echo
    echo "The target checks every write for reading back and stability, the refusal of line breaks"
    echo "and of \"=\" in keys, that a leading UTF-8 mark hides nothing and is kept, and integer round trips."
} >"$root/bench/results/fuzz-long.md"
cat "$root/bench/results/fuzz-long.md"
[ "$status" -eq 0 ] || { tail -n 40 "$log"; exit "$status"; }

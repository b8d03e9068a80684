#!/usr/bin/env bash
# The fuzzers for a longer, set time (CI runs each for a few seconds only). Writes the executions, their
# rate, the coverage, the corpus grown and the peak memory: the profile fuzzer's to
# bench/results/fuzz-long.md, those of the readers of outside input to bench/results/fuzz-long-readers.md.
# A crash fails the run and keeps the input (tests/fuzz/run_fuzz.sh names it).
#
#   bash bench/fuzz_long.sh [SECONDS]            the profile fuzzer (default 1200 s; inputs up to 1024
#                                                bytes, which hold files of a dozen sections, so that
#                                                the runs stay short)
#   bash bench/fuzz_long.sh SECONDS readers      each reader of outside input for SECONDS
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-1200}
which=${2:-profile}
log=$(mktemp "${TMPDIR:-/tmp}/quillmark-fuzz-long.XXXXXX")
trap 'rm -f "$log"' EXIT

# row TARGET STATUS : one line of the table from the target's part of the log.
row() {
    local part
    part=$(awk -v t="---- $1 " 'index($0, t) == 1 { on = 1; next } /^---- / { on = 0 } on' "$log")
    stat() { awk -v k="stat::$1:" '$1 == k { print $2 }' <<<"$part" | tail -1; }
    local result="no failure"
    [ "$2" -eq 0 ] || result="FAILED (exit $2)"
    echo "| ${1%_fuzz} | $result | $(stat number_of_executed_units) | $(stat average_exec_per_sec) |" \
        "$(grep -Eo 'cov: [0-9]+' <<<"$part" | tail -1 | cut -d' ' -f2) |" \
        "$(grep -Eo 'corp: [0-9]+/[0-9]+[a-zA-Z]*' <<<"$part" | tail -1 | cut -d' ' -f2) | $(stat peak_rss_mb) MB |"
}

started=$(date -u '+%Y-%m-%d %H:%M UTC')
mkdir -p "$root/bench/results"
status=0
if [ "$which" = readers ]; then
    targets=(helper_reports_fuzz kwinrc_fuzz desktop_entry_fuzz bus_address_fuzz)
    result=$root/bench/results/fuzz-long-readers.md
    bash "$root/tests/fuzz/run_fuzz.sh" "$seconds" "${targets[@]}" >"$log" 2>&1 || status=$?
    {
        echo "# The fuzzers of the readers of outside input, long run"
        echo
        echo "Started $started, $seconds s asked for each, on a 2-core machine shared with other work."
        echo
        echo "| reader | result | executions | per second | coverage (edges) | corpus (entries/bytes) | peak RSS |"
        echo "|---|---|---|---|---|---|---|"
        for target in "${targets[@]}"; do row "$target" "$status"; done
        echo
        echo "helper_reports: the outputs text, key names and the pointer as a helper reports them over D-Bus,"
        echo "then the nearest output and the marker's place; kwinrc: KWin's setting of keys given to X11"
        echo "programs; desktop_entry: the autostart entry read, and written for any path and read back;"
        echo "bus_address: a bus address from the environment into the sockets the probe looks at."
    } >"$result"
else
    result=$root/bench/results/fuzz-long.md
    QM_FUZZ_MAX_LEN=${QM_FUZZ_MAX_LEN:-1024} bash "$root/tests/fuzz/run_fuzz.sh" "$seconds" >"$log" 2>&1 || status=$?
    {
        echo "# The profile fuzzer, long run"
        echo
        echo "Started $started, $seconds s asked, inputs up to ${QM_FUZZ_MAX_LEN:-1024} bytes, on a 2-core machine"
        echo "shared with other work."
        echo
        echo "| target | result | executions | per second | coverage (edges) | corpus (entries/bytes) | peak RSS |"
        echo "|---|---|---|---|---|---|---|"
        row profile_fuzz "$status"
        echo
        echo "The target checks every write for reading back and stability, the refusal of line breaks"
        echo "and of \"=\" in keys, that a leading UTF-8 mark hides nothing and is kept, and integer round trips."
    } >"$result"
fi
cat "$result"
[ "$status" -eq 0 ] || { tail -n 40 "$log"; exit "$status"; }

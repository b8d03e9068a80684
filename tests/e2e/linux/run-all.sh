#!/usr/bin/env bash
# Runs the end-to-end cases of the Linux edition (tests/e2e/linux/case_*.sh) on one Xvfb display with
# openbox and trayer; with QM_E2E_SESSION=xfce, those of xfce/ inside a whole XFCE session instead
# (xfce/run-all.sh).
#
#   bash tests/e2e/linux/run-all.sh                 every case
#   bash tests/e2e/linux/run-all.sh tray_menu ...   only the cases whose file name contains a word given
#
# The program is build/linux/backends/linux/quillmark (QM_EXE overrides). Each case runs with a fresh
# home folder. Screenshots and logs are kept in out/e2e-linux/. The last line is "N passed, M failed"
# over every check of every case; the exit status is non-zero when anything failed.
set -uo pipefail
exec </dev/null

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
cases_dir=$here
out=$root/out/e2e-linux
if [ "${QM_E2E_SESSION:-}" = xfce ]; then
    cases_dir=$here/xfce
    out=$root/out/e2e-linux-xfce
fi
. "$cases_dir/lib.sh"

case_timeout=${QM_E2E_CASE_TIMEOUT:-120}
export QM_EXE=${QM_EXE:-$root/build/linux/backends/linux/quillmark}
if [ ! -x "$QM_EXE" ]; then
    echo "e2e: the Linux build is missing ($QM_EXE); build it with: cmake --preset linux && cmake --build --preset linux"
    echo "0 passed, 1 failed"
    exit 1
fi

cases=()
for f in "$cases_dir"/case_*.sh; do
    [ -e "$f" ] || continue
    if [ $# -eq 0 ]; then cases+=("$f"); continue; fi
    for want in "$@"; do
        case "$(basename "$f")" in *"$want"*) cases+=("$f"); break ;; esac
    done
done
[ ${#cases[@]} -gt 0 ] || { echo "e2e: no case matches: $*"; echo "0 passed, 1 failed"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/quillmark-e2e-linux.XXXXXX")
rm -rf "$out"
mkdir -p "$out"
cleanup() {
    trap - EXIT INT TERM
    if [ -s "$work/case.pid" ]; then kill -- -"$(cat "$work/case.pid")" 2>/dev/null; fi
    kill_apps
    stop_display
    cp -r "$work/shots/." "$out/" 2>/dev/null
    cp -r "$work/logs" "$out/" 2>/dev/null
    if [ "${QM_E2E_KEEP:-0}" = 1 ]; then echo "e2e: work folder kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

e2e_init "$work"
# A copy, so that a rebuild during the run cannot pull the program away under a case.
cp "$QM_EXE" "$work/bin/quillmark" || { echo "0 passed, 1 failed"; exit 1; }
QM_EXE=$work/bin/quillmark
t_run=$(_e2e_ms)
if ! start_display 1024x768x24 || ! start_desktop; then
    echo "0 passed, 1 failed"
    exit 1
fi
echo "e2e: program $QM_EXE on $DISPLAY ($E2E_DESKTOP)"

total_pass=0
total_fail=0
summary=()
for f in "${cases[@]}"; do
    name=$(basename "$f" .sh)
    log=$work/logs/$name.log
    echo "---- $name"
    t_case=$(_e2e_ms)
    # Its own process group, so that a case that hangs can be ended with all it started.
    setsid bash -c 'echo $$ >"$0"; exec timeout -k 10 "$1" bash "$2"' "$work/case.pid" "$case_timeout" "$f" >"$log" 2>&1
    status=$?
    rm -f "$work/case.pid"
    grep -E '^(PASS|FAIL|SKIP|      )' "$log"
    tally_case "$name" "$log" "$status" "$(($(_e2e_ms) - t_case))"
done

print_run_summary "e2e summary, Linux edition ($E2E_DESKTOP)"

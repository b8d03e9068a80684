#!/usr/bin/env bash
# Runs the end-to-end cases (tests/e2e/case_*.sh) against the Windows build under Wine on one Xvfb.
#
#   bash tests/e2e/run-all.sh                 every case
#   bash tests/e2e/run-all.sh tray_menu ...   only the cases whose file name contains a word given
#
# The program is build/win64/backends/win32/Quillmark.exe (QM_EXE overrides). One template prefix
# per run; each case gets its own copy, removed when the case ends. Screenshots and logs are kept in
# out/e2e/. The last line is "N passed, M failed" over every check of every case; the exit status
# is non-zero when anything failed.
set -uo pipefail
exec </dev/null

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$here/lib.sh"

case_timeout=${QM_E2E_CASE_TIMEOUT:-300}
keep=${QM_E2E_KEEP:-0}

find_exe() {
    local preferred=$root/build/win64/backends/win32/Quillmark.exe found
    [ -f "$preferred" ] && { echo "$preferred"; return 0; }
    found=$(find "$root/build/win64/backends/win32" -maxdepth 1 -iname '*.exe' 2>/dev/null | head -1)
    [ -n "$found" ] && { echo "$found"; return 0; }
    return 1
}

export QM_EXE=${QM_EXE:-$(find_exe || true)}
if [ -z "$QM_EXE" ] || [ ! -f "$QM_EXE" ]; then
    echo "e2e: the Windows build is missing (expected build/win64/backends/win32/Quillmark.exe);"
    echo "e2e: build it with: cmake --preset win64 && cmake --build --preset win64"
    echo "0 passed, 1 failed"
    exit 1
fi
export E2E_APP_CLASS
E2E_APP_CLASS=$(basename "$QM_EXE")

cases=()
for f in "$here"/case_*.sh; do
    [ -e "$f" ] || continue
    if [ $# -eq 0 ]; then
        cases+=("$f")
    else
        for want in "$@"; do
            case "$(basename "$f")" in *"$want"*) cases+=("$f"); break ;; esac
        done
    fi
done
if [ ${#cases[@]} -eq 0 ]; then
    echo "e2e: no case matches: $*"
    echo "0 passed, 1 failed"
    exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/quillmark-e2e.XXXXXX")
out=$root/out/e2e
rm -rf "$out"
mkdir -p "$out"
cleanup() {
    trap - EXIT INT TERM
    if [ -s "$work/case.pid" ]; then kill -- -"$(cat "$work/case.pid")" 2>/dev/null; fi
    local p
    for p in "$work"/prefixes/*; do
        [ -d "$p" ] || continue
        WINEPREFIX=$p "$E2E_WINESERVER" -k 2>/dev/null
    done
    kill_apps
    stop_display
    [ -d "$work/shots" ] && cp -r "$work/shots/." "$out/" 2>/dev/null
    [ -d "$work/logs" ] && cp -r "$work/logs" "$out/" 2>/dev/null
    if [ "$keep" = 1 ]; then echo "e2e: work folder kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

e2e_init "$work"
# A copy, so that a rebuild during the run cannot pull the program away under a case.
echo "e2e: program $QM_EXE"
cp "$QM_EXE" "$work/bin/" || { echo "0 passed, 1 failed"; exit 1; }
QM_EXE=$work/bin/$(basename "$QM_EXE")
t_run=$(_e2e_ms)
if ! start_display; then
    echo "0 passed, 1 failed"
    exit 1
fi
if ! build_inspector "$root/build/e2e" >"$work/logs/inspector-build.log" 2>&1; then
    cat "$work/logs/inspector-build.log"
    echo "e2e: wininspect did not build"
    echo "0 passed, 1 failed"
    exit 1
fi
export E2E_INSPECT_EXE=$root/build/e2e/wininspect.exe
t0=$(_e2e_ms)
if ! make_template; then
    echo "0 passed, 1 failed"
    exit 1
fi
echo "e2e: display $DISPLAY, template prefix made in $(($(_e2e_ms) - t0)) ms"

# show_new_lines : the case's PASS/FAIL lines (and their details) written since the last call.
show_new_lines() {
    local n
    n=$(wc -l <"$log")
    if [ "$n" -gt "$shown" ]; then
        sed -n "$((shown + 1)),${n}p" "$log" | grep -E '^(PASS|FAIL|SKIP|      )'
        shown=$n
    fi
}

total_pass=0
total_fail=0
summary=()
for f in "${cases[@]}"; do
    name=$(basename "$f" .sh)
    log=$work/logs/$name.log
    echo "---- $name"
    t_case=$(_e2e_ms)
    # Its own session and process group, so that a case that hangs can be ended with all it started.
    setsid bash -c 'echo $$ >"$0"; exec timeout -k 10 "$1" bash "$2"' "$work/case.pid" "$case_timeout" "$f" \
        >"$log" 2>&1 &
    case_pid=$!
    shown=0
    while kill -0 "$case_pid" 2>/dev/null; do
        show_new_lines
        sleep 0.5
    done
    wait "$case_pid"
    status=$?
    show_new_lines
    rm -f "$work/case.pid"
    # Whatever the case left behind: its programs, its wineserver, its prefix copy.
    WINEPREFIX=$work/prefixes/$name stop_prefix
    rm -rf "${work:?}/prefixes/$name"
    ms=$(($(_e2e_ms) - t_case))
    tally_case "$name" "$log" "$status" "$ms"
done

print_run_summary "e2e summary (display $DISPLAY)"

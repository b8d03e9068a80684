#!/usr/bin/env bash
# Both editions at rest, side by side with the least a poll can cost and with nothing at all:
#   program at rest      the idle flash 10 minutes away, the pointer still (after a few moves that
#                        the program sees reported, so that it trusts motion to wake it)
#   program flashing     Time=0: the marker flashes all along
#   flashing, session away  the same with the session away, so the flash pauses and it should read
#                        like "at rest" (Linux: the X screen saver on, xset s activate; Wine, which
#                        reports no session change itself: the workstation locked, the message Windows
#                        sends, WM_WTSSESSION_CHANGE, posted to the program's session window by
#                        tests/e2e/wininspect.cpp)
#   program, hidden      the pointer hidden at rest (Linux: a window with a blank cursor under it;
#                        Wine: a window over the desktop in the foreground with ShowCursor(FALSE),
#                        bench/win32/hidden_pointer.cpp)
#   bare 100 ms poll     a loop that reads the pointer and the keys every 100 ms (bench/linux/bare_poll.c,
#                        bench/win32/bare_loop.cpp)
#   waiting loop         a process that only waits (Linux: sleep; Wine: bench/win32/waiting_loop.cpp,
#                        which only waits in GetMessage)
# The baselines run all along; the program's cases one after the other. The Windows build runs inside
# a Wine virtual desktop, where pointer motion reaches a program in the background.
# On Plasma's Wayland session (KWin 5.27 nested in Xvfb, tests/e2e/kwin/lib.sh) the program and KWin
# side by side, since the program's KWin script runs inside KWin: KWin with no script against KWin
# with it, at rest, flashing and with the pointer moving 100 times a second; the reports the script
# sent to the program are counted.
# On GNOME's Wayland session (GNOME Shell 43 nested, tests/e2e/gnome/lib.sh; bench/gnome_rest_part.sh)
# the shell with the program's extension switched off against the shell with it and the program at
# rest, flashing and with the pointer moving; the reports the extension sent are counted.
# Figures per minute, from /proc/PID/task/*/schedstat: CPU time and times put on a CPU (all threads);
# resident memory (VmRSS) and proportional share (Pss) at the end. Writes bench/results/rest.md.
#
#   cmake --build --preset linux && cmake --build --preset win64 && bash bench/rest_bench.sh [SECONDS]
# QM_BENCH_PARTS chooses parts (default "linux wine kwin gnome"); a choice writes rest-<parts>.md instead.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
parts=${QM_BENCH_PARTS:-linux wine kwin gnome}
rows=$(mktemp)
out=$root/bench/results/rest.md
[ "$parts" = "linux wine kwin gnome" ] || out=$root/bench/results/rest-${parts// /-}.md

# sample PID : "CPU_NS SWITCHES" summed over the threads.
sample() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ c += $1; n += $3 } END { printf "%d %d", c, n }'; }
memory() { printf '%s %s' "$(awk '/^VmRSS/ { print $2 }' /proc/"$1"/status)" "$(awk '/^Pss:/ { print $2 }' /proc/"$1"/smaps_rollup)"; }
# measure EDITION NAME PID : one row over SECONDS.
measure() {
    local a b
    a=$(sample "$3")
    sleep "$seconds"
    b=$(sample "$3")
    printf '%s\t%s\t%s %s\t%s\t%s\n' "$1" "$2" "$a" "$b" "$(memory "$3")" "$seconds" >>"$rows"
}
# baseline EDITION NAME PID CASES : like measure, in the background over the program's CASES cases.
baseline() {
    local a b
    a=$(sample "$3")
    sleep $((seconds * $4))
    b=$(sample "$3")
    printf '%s\t%s\t%s %s\t%s\t%s\n' "$1" "$2" "$a" "$b" "$(memory "$3")" "$((seconds * $4))" >>"$rows"
}

linux_part() (
    . "$root/tests/e2e/linux/lib.sh"
    local_bin=$root/build/linux/backends/linux/quillmark
    bare=$root/build/linux/bench/linux/bare_poll
    work=$(mktemp -d "${TMPDIR:-/tmp}/quillmark-rest-bench.XXXXXX")
    trap 'kill_apps; stop_display; rm -rf "$work"' EXIT
    e2e_init "$work"
    cc -O2 -o "$work/bin/blank_cursor" "$root/bench/linux/blank_cursor.c" -lX11 || exit 1
    start_display 1024x768x24 && start_desktop || exit 1
    export QM_EXE=$local_bin
    settings() {
        mkdir -p "$HOME/Documents/ユウナギ堂/QuillmarkData"
        printf "$1" >"$HOME/Documents/ユウナギ堂/QuillmarkData/Settei.ini"
    }
    export HOME=$work/home XDG_RUNTIME_DIR=$work/run
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    run_app_bg bare "$bare" "$work/logs/bare.stamps"
    run_app_bg waiting sleep $((seconds * 4 + 40))
    baseline linux "bare 100 ms poll" "$(app_pid bare)" 4 &
    baselines=$!
    baseline linux "waiting loop" "$(app_pid waiting)" 4 &
    baselines="$baselines $!"
    for case in rest flashing "flashing, session away" hidden; do
        case "$case" in
            flashing*) settings '[TimeTenmetu]\r\nTime=0\r\n' ;;
            *) settings '[TimeTenmetu]\r\nTime=600\r\n' ;;
        esac
        run_app_bg app "$local_bin"
        sleep 3
        xdotool mousemove 300 300
        for i in 1 2 3 4 5; do xdotool mousemove_relative 20 0; sleep 0.15; done
        [ "$case" = hidden ] && run_app_bg blank "$work/bin/blank_cursor"
        sleep 2
        [ "$case" = "flashing, session away" ] && xset s activate
        measure linux "program, $case" "$(app_pid app)"
        xset s reset
        kill "$(app_pid app)" 2>/dev/null
        [ "$case" = hidden ] && kill "$(app_pid blank)" 2>/dev/null
        sleep 1
    done
    # shellcheck disable=SC2086
    wait $baselines
)

wine_part() (
    . "$root/tests/e2e/lib.sh"
    export QM_EXE=$root/build/win64/backends/win32/Quillmark.exe
    bare=$root/build/win64/bench/win32/quillmark_probe_bare.exe
    helpers=$root/build/win64/bench/win32/quillmark_bench_
    work=$(mktemp -d "${TMPDIR:-/tmp}/quillmark-rest-bench-wine.XXXXXX")
    trap 'kill_apps; "$E2E_WINE64" wineboot -k >/dev/null 2>&1; remove_prefix; stop_display; rm -rf "$work"' EXIT
    e2e_init "$work"
    start_display || exit 1
    make_template || exit 1
    new_prefix bench || exit 1
    install_app || exit 1
    build_inspector "$work/bin" || exit 1
    cp "$bare" "${helpers}waiting_loop.exe" "${helpers}hidden_pointer.exe" "$(win_to_unix "$QM_INSTALL_WIN")/"
    process_named() {
        local p
        for p in $(pgrep -x "$1"); do
            tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && { echo "$p"; return 0; }
        done
        return 1
    }
    in_desktop() { run_app_bg "$1" explorer "/desktop=bench,1280x800" "${@:2}"; }
    wait_process() {
        local i
        for i in $(seq 1 300); do process_named "$1" && return 0; sleep 0.1; done
        return 1
    }
    QM_BENCH_SECONDS=$((seconds * 4 + 50)) QM_BENCH_MESSAGES=0 QM_BENCH_LOG='C:\bare.log' \
        in_desktop bare "$QM_INSTALL_WIN\\quillmark_probe_bare.exe"
    bare_pid=$(wait_process quillmark_probe) || { echo "no bare loop" >&2; exit 1; }
    in_desktop waiting "$QM_INSTALL_WIN\\quillmark_bench_waiting_loop.exe"
    waiting_pid=$(wait_process quillmark_bench) || { echo "no waiting loop" >&2; exit 1; }
    sleep 3
    baseline wine "bare 100 ms poll" "$bare_pid" 4 &
    baselines=$!
    baseline wine "waiting loop" "$waiting_pid" 4 &
    baselines="$baselines $!"
    # session_change N : posts the session change N (7 locked) from inside the virtual desktop.
    session_change() {
        timeout 20 "$E2E_WINE64" explorer "/desktop=bench,1280x800" "$E2E_INSPECT_EXE" session QuillmarkSessionWatch "$1" >/dev/null 2>&1
    }
    for case in rest flashing "flashing, session away" hidden; do
        [ "${case#flashing}" != "$case" ] && write_settings '[TimeTenmetu]\r\nTime=0\r\n' || write_settings '[TimeTenmetu]\r\nTime=600\r\n'
        in_desktop app "$QM_APP"
        pid=$(wait_process Quillmark.exe) || { echo "no program" >&2; exit 1; }
        sleep 4
        for i in 1 2 3 4 5; do xdotool mousemove $((300 + 20 * i)) 300; sleep 0.15; done
        hidden_pid=
        if [ "$case" = hidden ]; then
            in_desktop hidden "$QM_INSTALL_WIN\\quillmark_bench_hidden_pointer.exe"
            sleep 2
            for p in $(pgrep -x quillmark_bench); do [ "$p" != "$waiting_pid" ] && hidden_pid=$p; done
            [ -n "$hidden_pid" ] || { echo "no hidden pointer window" >&2; exit 1; }
        fi
        sleep 2
        if [ "$case" = "flashing, session away" ]; then
            session_change 7 || { echo "could not lock the session" >&2; exit 1; }
            sleep 2
        fi
        measure wine "program, $case" "$pid"
        kill "$pid" 2>/dev/null
        [ -n "$hidden_pid" ] && kill "$hidden_pid" 2>/dev/null
        sleep 2
    done
    # shellcheck disable=SC2086
    wait $baselines
)

kwin_part() (
    . "$root/tests/e2e/kwin/lib.sh"
    command -v kwin_wayland >/dev/null || { echo "kwin-wayland is not installed (tests/e2e/kwin/run.sh host installs it)" >&2; exit 1; }
    KW_WORK=$(mktemp -d "${TMPDIR:-/tmp}/quillmark-rest-bench-kwin.XXXXXX")
    trap 'kw_stop; rm -rf "$KW_WORK"' EXIT
    mkdir -p "$KW_WORK/kwin" "$KW_WORK/bin/kwin"
    cp /usr/bin/kwin_wayland "$KW_WORK/kwin/"
    cp "$root/build/linux/backends/linux/quillmark" "$KW_WORK/bin/"
    cp "$root/build/linux/backends/linux/kwin/quillmark-reporter.js" "$KW_WORK/bin/kwin/"
    KW_BIN=$KW_WORK/kwin QM_APP=$KW_WORK/bin/quillmark QDBUS=$(command -v qdbus)
    kw_start || exit 1
    # KWin starts and ends threads all along: its CPU time from a cpuacct cgroup of its own where one
    # can be made (nanoseconds, ended threads included), else from the process's own counters (clock
    # ticks); the times put on a CPU still summed over live threads.
    cgroup=/sys/fs/cgroup/cpuacct/quillmark-bench-$$
    if mkdir "$cgroup" 2>/dev/null && echo "$KW_PID" >"$cgroup/cgroup.procs" 2>/dev/null; then
        trap 'kw_stop; rmdir "$cgroup" 2>/dev/null; rm -rf "$KW_WORK"' EXIT
        echo "cgroup" >"$rows.kwin-clock"
    else
        rmdir "$cgroup" 2>/dev/null
        cgroup=
    fi
    sample() {
        local tick cpu
        tick=$(getconf CLK_TCK)
        if [ "$1" = "$KW_PID" ] && [ -n "$cgroup" ]; then
            cpu=$(cat "$cgroup/cpuacct.usage")
        else
            cpu=$(awk -v t="$tick" '{ printf "%d", ($14 + $15) * 1e9 / t }' /proc/"$1"/stat)
        fi
        printf '%d %s' "$cpu" \
            "$(cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $3 } END { printf "%d", n }')"
    }
    edition="KWin $("$KW_BIN/kwin_wayland" --version 2>/dev/null | awk '{ print $2 }')"
    script_gone() { ! script_loaded; }
    reports() { grep -c 'member=PointerMoved' "$KW_WORK/reports.log"; }
    # The pointer moving 100 times a second for the case's time, from one xdotool.
    move_pointer() {
        local i args=()
        for i in $(seq 1 $((seconds * 100))); do args+=(mousemove $((300 + i % 200)) 300 sleep 0.01); done
        DISPLAY=$KW_X xdotool "${args[@]}" >/dev/null 2>&1 &
        echo $!
    }
    # kwin_case NAME MOVING : KWin (and the program, when it runs) over the case's time.
    kwin_case() {
        local mover= before
        pointer_to 300 300
        sleep 2
        [ "$2" = moving ] && mover=$(move_pointer)
        before=$(reports)
        measure "$edition" "KWin, $1" "$KW_PID" &
        local kwin_measure=$!
        [ -n "$(app_pid app)" ] && measure "$edition" "program, $1" "$(app_pid app)"
        wait "$kwin_measure"
        [ -n "$mover" ] && kill "$mover" 2>/dev/null
        echo "$1: $(($(reports) - before)) reports to the program in ${seconds} s" >>"$KW_WORK/report-counts"
    }
    # KWin's first motion loads and draws the pointer's image: done before anything is measured.
    for i in $(seq 1 50); do pointer_to $((300 + i * 4)) 300; done
    sleep 2
    # program_start IDLE-SECONDS / program_stop : the program with its script, and without again.
    program_start() {
        new_home bench "[TimeTenmetu]\r\nTime=$1\r\n"
        app_start app
        wait_until 15 script_loaded || { echo "the program's script did not load" >&2; exit 1; }
        # a few moves, so that the program sees motion reported and trusts it to wake it
        for i in 1 2 3 4 5; do pointer_to $((300 + 20 * i)) 300; sleep 0.15; done
    }
    program_stop() {
        kill_apps
        wait_until 5 script_gone
    }
    kwin_case "at rest, no script" still
    program_start 600
    kwin_case "rest, with the script" still
    program_stop
    program_start 0
    kwin_case "flashing, with the script" still
    program_stop
    # KWin's own work for a moving pointer varies from run to run: rounds with and without the
    # script, one after the other.
    for round in $(seq 1 "${QM_BENCH_KWIN_ROUNDS:-3}"); do
        kwin_case "moving, no script, round $round" moving
        program_start 600
        kwin_case "moving, with the script, round $round" moving
        program_stop
    done
    cat "$KW_WORK/report-counts" >"$rows.counts"
)

# GNOME Shell 43 nested, in a mount and network namespace of its own (its Xwayland takes :0 and :1).
gnome_part() (
    local work
    work=$(mktemp -d /var/tmp/quillmark-rest-bench-gnome.XXXXXX)
    mkdir -p "$work/bin"
    cp "$root/build/linux/backends/linux/quillmark" "$work/bin/" && cp -r "$root/build/linux/backends/linux/helper/gnome/share" "$work/share" || exit 1
    unshare -n -m -- bash -c 'mount --make-rprivate / && mount -t tmpfs tmpfs /tmp && exec bash "$@"' gnome \
        "$root/bench/gnome_rest_part.sh" "$root" "$seconds" "$work" >>"$rows" 2>>"$rows.counts"
    rm -rf "$work"
)

for part in $parts; do "${part}_part"; done
mkdir -p "$root/bench/results"
python3 - "$rows" "$seconds" "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)" >"$out" <<'PY'
import sys
rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1])]
seconds, cores, load = int(sys.argv[2]), sys.argv[3], sys.argv[4]
print(f"# At rest: both editions against the bare 100 ms poll and a loop that only waits\n")
print(f"One run; the program's cases {seconds} s each, the baselines over all of them; figures per minute. "
      f"{cores} cores shared with other work (load average at the end: {load}).\n")
print("| edition | process | CPU per minute | times put on a CPU per minute | VmRSS | Pss |")
print("|---|---|---|---|---|---|")
for edition, name, sample, mem, span in rows:
    c0, n0, c1, n1 = map(int, sample.split())
    rss, pss = mem.split()
    per_min = 60 / int(span)
    print(f"| {edition} | {name} | {(c1 - c0) / 1e6 * per_min:.0f} ms | {(n1 - n0) * per_min:.0f} | "
          f"{int(rss) / 1024:.1f} MB | {int(pss) / 1024:.1f} MB |")
if any(row[0].startswith("KWin") for row in rows):
    try:
        clock = "a cpuacct cgroup of its own (ended threads included)" if open(sys.argv[1] + ".kwin-clock").read().strip() == "cgroup" else "its process counters (10 ms ticks)"
    except OSError:
        clock = "its process counters (10 ms ticks)"
    print(f"\nKWin's CPU time comes from {clock}; its times put on a CPU are "
          "summed over the threads alive at each end, so they can fall a little below 0 where it did nothing.")
try:
    counts = open(sys.argv[1] + ".counts").read().strip()
    print("\nReports from the program's helper (KWin script, GNOME Shell extension) to the program (D-Bus messages):\n")
    for line in counts.splitlines():
        print(f"- {line}")
except OSError:
    pass
PY
cat "$out"
rm -f "$rows" "$rows.counts" "$rows.kwin-clock"

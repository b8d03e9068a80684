#!/usr/bin/env bash
# The Linux edition's poll against a bare Xlib poller, in one run on one Xvfb (openbox, trayer):
#   bare       bench/linux/bare_poll.c: XQueryPointer + XQueryKeymap every 100 ms, nothing else
#   resting    the program with the pointer resting and no flash (idle time 600 s)
#   flashing   the program flashing all along (idle time 0)
#   measuring  the program showing the distance label all along (measuring on, idle flash off)
# The bare poller runs all along; the program's three cases run one after the other, each for its
# own SECONDS (markers of programs side by side would overlap and make each other repaint), all with
# the pointer still. The program runs as quillmark_probe, the real program with a time stamp on each
# poll's pointer read.
# Figures: CPU over the minute (all threads, from /proc/<pid>/task/*/schedstat), resident memory at
# the end, poll interval median / p99, launch to the icon docked in the tray (seen by polling the X
# windows every 20 ms). Writes bench/results/linux-poll.md.
#
#   cmake --preset linux && cmake --build --preset linux && bash bench/linux_poll_bench.sh [SECONDS]
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/tests/e2e/linux/lib.sh"

seconds=${1:-60}
settle=5
probe=$root/build/linux/bench/linux/quillmark_probe
bare=$root/build/linux/bench/linux/bare_poll
[ -x "$probe" ] && [ -x "$bare" ] || { echo "bench: build the linux preset first"; exit 1; }
out=$root/bench/results/linux-poll.md

work=$(mktemp -d "${TMPDIR:-/tmp}/quillmark-bench-linux.XXXXXX")
finish() {
    trap - EXIT INT TERM
    kill_apps
    stop_display
    rm -rf "$work"
}
trap finish EXIT
trap 'exit 143' TERM INT
e2e_init "$work"
start_display 1024x768x24 && start_desktop || exit 1
xdotool mousemove 500 400

cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d", s }'; }
rss_kb() { awk '/^VmRSS/ { print $2 }' /proc/"$1"/status 2>/dev/null; }
# pss_kb PID : the proportional share, which counts shared library pages by the number of users.
pss_kb() { awk '/^Pss:/ { print $2 }' /proc/"$1"/smaps_rollup 2>/dev/null; }

# launch NAME SETTINGS : a program with its own home (and so its own lock); sets launch_ms[NAME] to the
# time until its icon docked. Not in a command substitution: that would wait for the program's end.
launch() {
    local name=$1 home=$work/prefixes/$1 t0 i w
    mkdir -p "$home/run" "$home/Documents/ユウナギ堂/QuillmarkData"
    chmod 700 "$home/run"
    printf "$2" >"$home/Documents/ユウナギ堂/QuillmarkData/Settei.ini"
    t0=$(_e2e_ms)
    run_app_bg "$name" env HOME="$home" XDG_RUNTIME_DIR="$home/run" QM_BENCH_SECONDS=$((seconds + settle + 5)) \
        QM_BENCH_LOG="$work/logs/$name.stamps" "$probe" >/dev/null
    for i in $(seq 1 500); do
        for w in $(app_windows "$name" --onlyvisible); do
            if [ "$(xdotool getwindowname "$w")" = "$(basename "$probe")" ] &&
                xwininfo -id "$w" | grep -q 'Map State: IsViewable'; then
                launch_ms[$name]=$(($(_e2e_ms) - t0))
                return 0
            fi
        done
        sleep 0.02
    done
    launch_ms[$name]=none
}

declare -A launch_ms cpu0 cpu1 rss pss
declare -A settings=(
    [resting]='[TimeTenmetu]\r\nTime=600\r\n'
    [flashing]='[TimeTenmetu]\r\nTime=0\r\n'
    [measuring]='[TimeTenmetu]\r\nEnable=0\r\n[UseMoveLength]\r\nEnable=1\r\n'
)
names=(bare resting flashing measuring)
run_app_bg bare "$bare" "$work/logs/bare.stamps"
launch_ms[bare]="n/a"
t_bare0=$(_e2e_ms)
cpu0[bare]=$(cpu_ns "$(app_pid bare)")
for n in resting flashing measuring; do
    launch "$n" "${settings[$n]}"
    xdotool mousemove 500 400
    sleep "$settle"
    cpu0[$n]=$(cpu_ns "$(app_pid "$n")")
    sleep "$seconds"
    cpu1[$n]=$(cpu_ns "$(app_pid "$n")")
    rss[$n]=$(rss_kb "$(app_pid "$n")")
    pss[$n]=$(pss_kb "$(app_pid "$n")")
    [ "$n" = flashing ] && screenshot "$root/out/bench-linux-flashing.png"
    wait_app_exit "$n" 30 >/dev/null
done
cpu1[bare]=$(cpu_ns "$(app_pid bare)")
bare_seconds=$(awk -v ms="$(($(_e2e_ms) - t_bare0))" 'BEGIN { print ms / 1000 }')
rss[bare]=$(rss_kb "$(app_pid bare)")
pss[bare]=$(pss_kb "$(app_pid bare)")
kill -TERM "$(app_pid bare)"
wait_app_exit bare 30 >/dev/null

# intervals FILE : "median p99 count" of the poll intervals in ms, the settling time left out.
intervals() {
    awk -v skip="$settle" 'NR == 1 { t0 = $1 } ($1 - t0) / 1e6 >= skip { if (prev) print ($1 - prev) / 1000; prev = $1 }' "$1" |
        sort -n | awk '{ v[NR] = $1 } END {
            if (NR == 0) { print "- - 0"; exit }
            m = v[int((NR + 1) / 2)]; p = int(NR * 0.99 + 0.999); if (p > NR) p = NR
            printf "%.1f %.1f %d\n", m, v[p], NR }'
}

{
    echo "# The Linux edition's poll against a bare Xlib poller (one run, one Xvfb, ${seconds} s per case)"
    echo
    echo "Measured $(date -u +%Y-%m-%d) on $(nproc) cores shared with other work (load average at the end: $(cut -d' ' -f1-3 /proc/loadavg))."
    echo "The bare poller ran all along (${bare_seconds} s), the program's cases one after the other, the pointer"
    echo "still; openbox and trayer on Xvfb 1024x768. CPU is per minute, summed over all threads."
    echo
    echo "| case | CPU per minute | CPU vs bare | resident memory (RSS / PSS) | poll interval median / p99 | polls | launch to tray icon |"
    echo "|---|---|---|---|---|---|---|"
    for n in "${names[@]}"; do
        read -r med p99 count <<<"$(intervals "$work/logs/$n.stamps")"
        span=$seconds
        [ "$n" = bare ] && span=$bare_seconds
        cpu_ms=$(awk -v a="${cpu0[$n]}" -v b="${cpu1[$n]}" -v s="$span" 'BEGIN { printf "%.0f", (b - a) / 1e6 * 60 / s }')
        ratio=$(awk -v c="$cpu_ms" -v b="${cpu_bare:-$cpu_ms}" 'BEGIN { if (b > 0) printf "%.2f", c / b; else print "-" }')
        [ "$n" = bare ] && cpu_bare=$cpu_ms
        [ "$n" = bare ] && ratio=1.00
        mib=$(awk -v k="${rss[$n]:-0}" -v p="${pss[$n]:-0}" 'BEGIN { printf "%.1f / %.1f MiB", k / 1024, p / 1024 }')
        launch_text=${launch_ms[$n]}
        [ "$launch_text" != n/a ] && [ "$launch_text" != none ] && launch_text="$launch_text ms"
        echo "| $n | $cpu_ms ms | $ratio | $mib | $med / $p99 ms | $count | $launch_text |"
    done
} >"$out"
cat "$out"

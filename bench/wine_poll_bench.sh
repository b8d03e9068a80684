#!/usr/bin/env bash
# The poll under Wine, side by side in one run: the program as built (waits for input or the next
# poll) and the variant that sleeps to 3 ms before the poll and then spins. For each, with the
# pointer resting (no flash) and while flashing: CPU time of the program over 60 s, the wineserver's
# CPU in the same window, resident memory, the poll intervals (median, 99th percentile) and the delay
# from a message posted to the GUI thread to the loop taking it. Also the time from launch to the
# message loop. Writes bench/results/wine-poll.md.
#
#   bash bench/wine_poll_bench.sh [SECONDS]      (default 60; needs the win64 build)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
exe_dir=$root/build/win64/bench/win32
[ -f "$exe_dir/quillmark_probe.exe" ] || { echo "build the win64 preset first" >&2; exit 1; }

. "$root/tests/e2e/lib.sh"
e2e_init /tmp/quillmark-bench
trap 'kill_apps 2>/dev/null; remove_prefix 2>/dev/null; stop_display 2>/dev/null' EXIT
start_display
make_template
new_prefix bench
mkdir -p "$WINEPREFIX/drive_c/bench"
cp "$exe_dir"/quillmark_probe*.exe "$WINEPREFIX/drive_c/bench/"
# Keep Wine's own processes up between runs, so that each run measures the program alone.
"$E2E_WINE64" cmd /c exit >/dev/null 2>&1 || true

# CPU time (user + system) of a Linux process in ms; the PID of a Wine program is the program itself.
proc_cpu_ms() {
    local tck; tck=$(getconf CLK_TCK)
    awk -v t="$tck" '{ sub(/^.*\) /, ""); printf "%d\n", ($12 + $13) * 1000 / t }' "/proc/$1/stat"
}
proc_rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
# The wineserver of this prefix: its working folder is named after the prefix's device and inode.
wineserver_pid() {
    local key p
    key=$(printf 'server-%x-%x' $(stat -c '%d %i' "$WINEPREFIX"))
    for p in $(ps -eo pid=,comm= | awk '$2 ~ /^wineserver/ {print $1}'); do
        case "$(readlink "/proc/$p/cwd" 2>/dev/null)" in */"$key") echo "$p"; return 0 ;; esac
    done
    return 1
}

results=$E2E_DIR/logs/results.tsv
: >"$results"

# run_case VARIANT SCENARIO SETTINGS SECONDS MESSAGES: one run of a probe build with the pointer
# resting at (400,300); CPU is read over SECONDS, from 3 s after the start.
run_case() {
    local variant=$1 scenario=$2 settings=$3 span=$4 messages=$5
    local log=$E2E_DIR/logs/$variant-$scenario.log
    printf '%b' "$settings" | write_settings_stdin
    xdotool mousemove 400 300
    rm -f "$log"
    QM_BENCH_SECONDS=$((span + 5)) QM_BENCH_MESSAGES=$messages QM_BENCH_LOG="$(_e2e_winpath "$log")" \
        run_app_bg bench 'C:\bench\quillmark_'"$variant"'.exe'
    local pid server cpu0 cpu1 srv0 srv1 rss
    pid=$(app_pid bench)
    server=$(wineserver_pid)
    sleep 3
    cpu0=$(proc_cpu_ms "$pid"); srv0=$(proc_cpu_ms "$server")
    sleep "$span"
    cpu1=$(proc_cpu_ms "$pid"); srv1=$(proc_cpu_ms "$server")
    rss=$(proc_rss_kb "$pid")
    wait_app_exit bench 30 >/dev/null
    printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$variant" "$scenario" "$((cpu1 - cpu0))" "$((srv1 - srv0))" "$rss" "$log" >>"$results"
}

write_settings_stdin() {
    local dir; dir=$(qm_data_dir)
    mkdir -p "$dir"
    cat >"$dir/Settei.ini"
}

# CPU and poll intervals without the message probe, which would wake the loop by itself; then the
# message delay in a shorter run of its own.
for variant in probe probe_spin; do
    run_case "$variant" resting '[TimeTenmetu]\r\nTime=600\r\n' "$seconds" 0
    run_case "$variant" flashing '[TimeTenmetu]\r\nTime=0\r\n' "$seconds" 0
    run_case "$variant" messages '[TimeTenmetu]\r\nTime=600\r\n' 20 1
done

mkdir -p "$root/bench/results"
python3 - "$results" "$seconds" >"$root/bench/results/wine-poll.md" <<'PY'
import statistics, sys
rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1])]
seconds = int(sys.argv[2])

def pct(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100 * (len(values) - 1))))]

names = {"probe": "wait for input or next poll", "probe_spin": "sleep, then spin"}
print(f"# The poll under Wine ({seconds} s per CPU case, 20 s for the message delay)\n")
print("| pacing | case | program CPU | wineserver CPU | RSS | poll interval median / p99 / max | message delay median / p99 / max | launch to loop |")
print("|---|---|---|---|---|---|---|---|")
cpu = {}
for variant, scenario, prog, server, rss, log in rows:
    polls, posted, taken, loop = [], [], [], 0.0
    for line in open(log):
        kind, value = line.split()
        value = float(value)
        if kind == "poll": polls.append(value)
        elif kind == "posted": posted.append(value)
        elif kind == "taken": taken.append(value)
        elif kind == "loop_start_ms": loop = value
    intervals = [(b - a) / 1000 for a, b in zip(polls[10:], polls[11:])]
    delays = [(t - p) / 1000 for p, t in zip(posted, taken)]
    cpu[(variant, scenario)] = int(prog)
    delay_text = (f"{statistics.median(delays):.2f} / {pct(delays, 99):.2f} / {max(delays):.2f} ms"
                  if delays else "")
    print(f"| {names[variant]} | {scenario} | {prog} ms | {server} ms | {int(rss) // 1024} MiB | "
          f"{statistics.median(intervals):.1f} / {pct(intervals, 99):.1f} / {max(intervals):.1f} ms | "
          f"{delay_text} | {loop:.0f} ms |")
print()
for scenario in ("resting", "flashing"):
    wait, spin = cpu[("probe", scenario)], cpu[("probe_spin", scenario)]
    print(f"- {scenario}: sleep-and-spin uses {spin / max(wait, 1):.1f} times the CPU of waiting.")
PY
cat "$root/bench/results/wine-poll.md"

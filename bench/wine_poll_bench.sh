#!/usr/bin/env bash
# The poll under Wine, side by side in one run: the program as built (waits for input or the next
# poll), the variant that sleeps to 3 ms before the poll and then spins, and a bare loop that only
# waits 100 ms with MsgWaitForMultipleObjectsEx and makes the system calls of a resting poll (the
# floor). For each program build, with the pointer resting (no flash) and while flashing: CPU time
# of the program over 60 s, the wineserver's CPU in the same window, resident memory, the poll
# intervals (median, 99th percentile) and the delay from a message posted to the GUI thread to the
# loop taking it; the bare loop at rest. Also the time from launch to the message loop and the load
# average around each case, since the machine may be shared. Writes bench/results/wine-poll.md.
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
# resting at (400,300); CPU is read over SECONDS, from 2 s after the message loop started.
run_case() {
    local variant=$1 scenario=$2 settings=$3 span=$4 messages=$5
    local log=$E2E_DIR/logs/$variant-$scenario.log
    printf '%b' "$settings" | write_settings_stdin
    xdotool mousemove 400 300
    local ready=$log.ready
    rm -f "$log" "$ready"
    QM_BENCH_SECONDS=$((span + 3)) QM_BENCH_MESSAGES=$messages QM_BENCH_LOG="$(_e2e_winpath "$log")" \
        QM_BENCH_READY="$(_e2e_winpath "$ready")" run_app_bg bench 'C:\bench\quillmark_'"$variant"'.exe'
    local pid server cpu0 cpu1 srv0 srv1 rss load0 load1 i
    pid=$(app_pid bench)
    # Start-up is not counted. Once the loop runs, the prefix's wineserver surely does too.
    for i in $(seq 1 200); do [ -e "$ready" ] && break; sleep 0.1; done
    server=$(wineserver_pid)
    sleep 2
    cpu0=$(proc_cpu_ms "$pid"); srv0=$(proc_cpu_ms "$server"); load0=$(cut -d' ' -f1 /proc/loadavg)
    sleep "$span"
    cpu1=$(proc_cpu_ms "$pid"); srv1=$(proc_cpu_ms "$server"); load1=$(cut -d' ' -f1 /proc/loadavg)
    rss=$(proc_rss_kb "$pid")
    wait_app_exit bench 60 >/dev/null
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$variant" "$scenario" "$((cpu1 - cpu0))" "$((srv1 - srv0))" "$rss" \
        "$load0-$load1" "$log" >>"$results"
}

write_settings_stdin() {
    local dir; dir=$(qm_data_dir)
    mkdir -p "$dir"
    cat >"$dir/Settei.ini"
}

# CPU and poll intervals without the message probe, which would wake the loop by itself; then the
# message delay in a shorter run of its own. The bare loop runs between the two resting cases of the
# program, so that all three see much the same load.
run_case probe resting '[TimeTenmetu]\r\nTime=600\r\n' "$seconds" 0
run_case probe_bare resting '' "$seconds" 0
run_case probe_spin resting '[TimeTenmetu]\r\nTime=600\r\n' "$seconds" 0
for variant in probe probe_spin; do
    run_case "$variant" flashing '[TimeTenmetu]\r\nTime=0\r\n' "$seconds" 0
    run_case "$variant" messages '[TimeTenmetu]\r\nTime=600\r\n' 20 1
done

mkdir -p "$root/bench/results"
python3 - "$results" "$seconds" "$(nproc)" >"$root/bench/results/wine-poll.md" <<'PY'
import statistics, sys
rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1])]
seconds, cores = int(sys.argv[2]), sys.argv[3]

def pct(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100 * (len(values) - 1))))]

names = {"probe": "wait for input or next poll", "probe_spin": "sleep, then spin",
         "probe_bare": "bare loop (floor)"}
order = {"probe": 0, "probe_spin": 1, "probe_bare": 2}
rows.sort(key=lambda r: order[r[0]])
print(f"# The poll under Wine ({seconds} s per CPU case, 20 s for the message delay)\n")
print(f"Load average (1 min) at the start and end of each case's window, on {cores} cores.\n")
print("| pacing | case | program CPU | wineserver CPU | RSS | poll interval median / p99 / max | message delay median / p99 / max | launch to loop | load |")
print("|---|---|---|---|---|---|---|---|---|")
cpu, server_cpu = {}, {}
for variant, scenario, prog, server, rss, load, log in rows:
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
    server_cpu[(variant, scenario)] = int(server)
    delay_text = (f"{statistics.median(delays):.2f} / {pct(delays, 99):.2f} / {max(delays):.2f} ms"
                  if delays else "")
    print(f"| {names[variant]} | {scenario} | {prog} ms | {server} ms | {int(rss) // 1024} MiB | "
          f"{statistics.median(intervals):.1f} / {pct(intervals, 99):.1f} / {max(intervals):.1f} ms | "
          f"{delay_text} | {loop:.0f} ms | {load} |")
print()
print("At rest, side by side (CPU over the same span):\n")
print("| | program (wait for input or next poll) | sleep, then spin | bare loop |")
print("|---|---|---|---|")
for label, table in (("program CPU", cpu), ("wineserver CPU", server_cpu)):
    cells = " | ".join(f"{table[(v, 'resting')]} ms" for v in ("probe", "probe_spin", "probe_bare"))
    print(f"| {label} | {cells} |")
print()
wait, spin, bare = (cpu[(v, "resting")] for v in ("probe", "probe_spin", "probe_bare"))
print(f"- resting: the program uses {wait / max(bare, 1):.2f} times the CPU of the bare loop, "
      f"and sleep-and-spin {spin / max(wait, 1):.1f} times the CPU of the program.")
wait, spin = cpu[("probe", "flashing")], cpu[("probe_spin", "flashing")]
print(f"- flashing: sleep-and-spin uses {spin / max(wait, 1):.1f} times the CPU of waiting.")
PY
cat "$root/bench/results/wine-poll.md"

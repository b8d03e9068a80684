#!/usr/bin/env bash
# Soak: the program under Wine for a long run (default 30 minutes) with the idle time 0 (it flashes
# whenever the pointer rests) and measuring on, while a script moves the pointer in bursts and rests
# and opens and closes the tray menu, the settings window and the About box every few seconds.
# The program is the instrumented build (bench/win32/probe_main.cpp): it stamps every poll and counts
# its GDI objects and windows once a second. The script notes when it opens and closes the popup menu,
# whose modal loop holds the polls back by design, on the same clock (CLOCK_MONOTONIC_RAW).
# Figures: resident memory, GDI objects and windows (after warm-up and at the end), the poll interval
# median, p99 and maximum outside modal loops, and whether the program still answers at the end (the
# menu opens, 終了 ends it with exit code 0). Writes bench/results/soak.md. Not part of CI.
#
#   bash bench/soak.sh [MINUTES]      (default 30; needs the win64 build)
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:-30}
exe=$root/build/win64/bench/win32/quillmark_probe.exe
[ -f "$exe" ] || { echo "build the win64 preset first" >&2; exit 1; }

. "$root/tests/e2e/lib.sh"
e2e_init "$(mktemp -d "${TMPDIR:-/tmp}/quillmark-soak.XXXXXX")"
trap 'kill_apps 2>/dev/null; remove_prefix 2>/dev/null; stop_display 2>/dev/null' EXIT
start_display || exit 1
make_template || exit 1
build_inspector "$E2E_DIR/bin" || exit 1
new_prefix soak || exit 1
export QM_EXE=$exe E2E_APP_CLASS=quillmark_probe.exe
install_app || exit 1
write_settings '[TimeTenmetu]\r\nTime=0\r\n\r\n[UseMoveLength]\r\nEnable=1\r\n'

log=$E2E_DIR/logs/stamps.log
rss_log=$E2E_DIR/logs/rss.tsv
actions_log=$E2E_DIR/logs/actions.tsv
: >"$rss_log"
: >"$actions_log"
# the program also ends by itself 2 minutes after the script, and writes its stamps, should 終了 fail
QM_BENCH_SECONDS=$((minutes * 60 + 120)) QM_BENCH_MESSAGES=0 QM_BENCH_RESOURCES=1 \
    QM_BENCH_LOG="$(_e2e_winpath "$log")" start_and_wait_tray app || exit 1
pid=$(app_pid app)
t_start=$(date +%s)
t_end=$((t_start + minutes * 60))

menus_log=$E2E_DIR/logs/menus.tsv
dialogs_log=$E2E_DIR/logs/dialogs.tsv
: >"$menus_log"
: >"$dialogs_log"
commit=$(git -C "$root" describe --always --dirty 2>/dev/null || echo unknown)
raw_ms() { python3 -c 'import time; print(int(time.clock_gettime(time.CLOCK_MONOTONIC_RAW) * 1000))'; }
note() { printf '%s\t%s\n' "$(($(date +%s) - t_start))" "$1" >>"$actions_log"; }
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null; }

# a burst: the pointer travels in small steps for about a second, then rests
burst() {
    local x=$((200 + RANDOM % 700)) y=$((150 + RANDOM % 450)) i
    for i in $(seq 1 20); do
        x=$((x + RANDOM % 21 - 10)); y=$((y + RANDOM % 21 - 10))
        xdotool mousemove "$x" "$y"
        sleep 0.05
    done
}

menu_and_escape() {
    local m t0
    t0=$(raw_ms)
    m=$(tray_open_menu 3 0 5) || { note "menu did not open"; return 1; }
    sleep 0.5
    menu_choose "$m" Escape
    sleep 0.3
    printf '%s\t%s\n' "$t0" "$(raw_ms)" >>"$menus_log"
}

settings_window() {
    local w t0
    t0=$(raw_ms)
    tray_click 1 0
    w=$(wait_for_window "$QM_SETTINGS_TITLE" 5) || { note "settings window did not open"; return 1; }
    sleep 1
    inspect dismiss "$QM_SETTINGS_TITLE" >/dev/null
    wait_window_gone "$QM_SETTINGS_TITLE" 5 || note "settings window did not close"
    printf '%s\t%s\n' "$t0" "$(raw_ms)" >>"$dialogs_log"
}

about_box() {
    local m w t0
    t0=$(raw_ms)
    m=$(tray_open_menu 3 0 5) || { note "menu did not open for the About box"; return 1; }
    menu_choose "$m" v
    w=$(wait_for_window "$QM_ABOUT_TITLE" 5) || { note "About box did not open"; return 1; }
    printf '%s\t%s\n' "$t0" "$(raw_ms)" >>"$menus_log"
    sleep 1
    t0=$(raw_ms)
    inspect dismiss "$QM_ABOUT_TITLE" >/dev/null
    wait_window_gone "$QM_ABOUT_TITLE" 5 || note "About box did not close"
    printf '%s\t%s\n' "$t0" "$(raw_ms)" >>"$dialogs_log"
}

cycle=0
next_rss=0
while [ "$(date +%s)" -lt "$t_end" ]; do
    app_running app || { note "the program ended early"; break; }
    if [ "$(date +%s)" -ge "$next_rss" ]; then
        printf '%s\t%s\n' "$(($(date +%s) - t_start))" "$(rss_kb)" >>"$rss_log"
        next_rss=$(($(date +%s) + 10))
    fi
    burst
    sleep "$((2 + RANDOM % 3))"     # rest: the marker flashes
    case $((cycle % 3)) in
        0) menu_and_escape ;;
        1) settings_window ;;
        2) about_box ;;
    esac
    pointer_off_tray >/dev/null
    cycle=$((cycle + 1))
done
printf '%s\t%s\n' "$(($(date +%s) - t_start))" "$(rss_kb)" >>"$rss_log"

answers=no
if app_running app && m=$(tray_open_menu 3 0 10); then
    answers=yes
    menu_choose "$m" e
fi
rc=$(wait_app_exit app 200 2>/dev/null || echo "still running")

mkdir -p "$root/bench/results"
warm=$((minutes * 15 < 120 ? minutes * 15 : 120))   # warm-up seconds: a quarter of the run, at most 2 min
python3 - "$log" "$rss_log" "$actions_log" "$minutes" "$cycle" "$answers" "$rc" "$warm" "$menus_log" "$commit" "$dialogs_log" \
    >"$root/bench/results/soak.md" <<'PY'
import statistics, sys
log, rss_log, actions_log, minutes, cycles, answers, rc, warm_s, menus_log, commit, dialogs_log = sys.argv[1:]
warm_s = int(warm_s)
polls, gdi, windows = [], [], []
for line in open(log):
    parts = line.split()
    if parts[0] == "poll": polls.append(float(parts[1]) / 1000)
    elif parts[0] == "gdi": gdi.append((float(parts[1]) / 1000, int(parts[2])))
    elif parts[0] == "windows": windows.append((float(parts[1]) / 1000, int(parts[2])))
# a menu's modal loop, from the click that opens it to a little after it closed
menus = [(int(a), int(b) + 300) for a, b in (l.split("\t") for l in open(menus_log))]
# the settings window or the About box being opened or closed (not modal: the polls go on)
dialogs = [(int(a), int(b) + 300) for a, b in (l.split("\t") for l in open(dialogs_log))]
start = polls[0] if polls else 0
warm = start + warm_s * 1000

def overlaps(a, b, spans):
    return any(a < e_out and b > e_in for e_in, e_out in spans)

def in_menu(a, b):
    return overlaps(a, b, menus)

intervals = [(b - a) for a, b in zip(polls, polls[1:]) if a >= start + 5_000 and not in_menu(a, b)]
modal = [(b - a) for a, b in zip(polls, polls[1:]) if in_menu(a, b)]

def pct(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100 * (len(values) - 1))))] if values else float("nan")

def series(samples):
    after = [n for t, n in samples if t >= warm]
    return (after[0], min(after), max(after), after[-1]) if after else ("?",) * 4

rss = [(int(t), int(kb)) for t, kb in (l.split("\t") for l in open(rss_log)) if kb.strip()]
rss_after = [kb for t, kb in rss if t >= warm_s]
problems = [l.strip().split("\t", 1)[1] for l in open(actions_log)]
g, w = series(gdi), series(windows)
print(f"# Soak under Wine: {minutes} minutes (build of {commit})\n")
print("Idle time 0 (flashing on every rest) and measuring on; the pointer moved in 1 s bursts with rests of")
print("2-4 s; after each rest the tray menu, the settings window or the About box was opened and closed")
print(f"in turn ({cycles} rounds). Figures after a {warm_s} s warm-up; the program counts its own GDI objects")
print("(its GDI handle table, stock objects included) and windows, since Wine does not implement")
print("GetGuiResources.\n")
print("| figure | after warm-up | min | max | at the end |")
print("|---|---|---|---|---|")
if rss_after:
    print(f"| resident memory (KiB) | {rss_after[0]} | {min(rss_after)} | {max(rss_after)} | {rss_after[-1]} |")
print(f"| GDI objects | {g[0]} | {g[1]} | {g[2]} | {g[3]} |")
print(f"| windows (USER objects that can be counted) | {w[0]} | {w[1]} | {w[2]} | {w[3]} |")
print()
print(f"- polls: {len(polls)}; interval outside modal loops: median {statistics.median(intervals):.1f} ms, "
      f"p99 {pct(intervals, 99):.1f} ms, max {max(intervals):.1f} ms; "
      f"intervals over 250 ms: {sum(1 for v in intervals if v > 250)}")
long_gaps = [(a, b) for a, b in zip(polls, polls[1:]) if a >= start + 5_000 and b - a > 250 and not in_menu(a, b)]
print(f"- of those, while the settings window or the About box was opened or closed: "
      f"{sum(1 for a, b in long_gaps if overlaps(a, b, dialogs))}")
print(f"- popup menu modal loops: {len(menus)}; longest poll gap across one: "
      f"{max(modal) if modal else 0:.0f} ms")
print(f"- still answers at the end: {answers} (the menu opened); 終了 ended it with exit code {rc}")
if problems:
    print(f"- script notes ({len(problems)}): " + "; ".join(sorted(set(problems))))
PY
cat "$root/bench/results/soak.md"

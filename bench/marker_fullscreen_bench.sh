#!/usr/bin/env bash
# What the marker at rest costs the compositor while a full-screen window keeps repainting: nested KWin
# (QPainter compositing, no GPU) with an xterm full screen on Xwayland that scrolls a line every 10 ms,
# and the marker driver (build/linux/tests/e2e/wayland/quillmark_layer_marker, the real marker peer)
# at rest. Two states, alternated over ROUNDS rounds of SECONDS each: the marker at rest as it is now
# (no layer surface at all), and a mapped 50 x 50 layer surface that never changes, as the marker at
# rest used to be (a transparent buffer; here an almost black one, which KWin composites the same way).
# KWin's own CPU (user + system from /proc) over each round. Writes bench/results/marker-fullscreen.md.
#
#   cmake --preset linux && cmake --build --preset linux && bash bench/marker_fullscreen_bench.sh [SECONDS] [ROUNDS]
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
driver=$root/build/linux/tests/e2e/wayland/quillmark_layer_marker
seconds=${1:-20}
rounds=${2:-3}
results=$root/bench/results/marker-fullscreen.md
[ -x "$driver" ] || { echo "build the linux preset first"; exit 1; }
command -v xterm >/dev/null || { echo "xterm is missing"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/quillmark-fullscreen-bench.XXXXXX")
export XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir "$work/kwin"
cp "$(command -v kwin_wayland)" "$work/kwin/kwin_wayland"  # a copy has no file capability
n=${QM_E2E_DISPLAY:-42}
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
setsid Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
kwin=
trap 'exec 7>&- 2>/dev/null; kill -- "-$kwin" 2>/dev/null; kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
sleep 1

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# KWin takes the options of a program it starts as its own: the xterm starts from a script.
printf '#!/bin/sh\nexec xterm -fullscreen -e sh -c %s\n' \
    "'i=0; while :; do i=\$((i + 1)); echo \"line \$i\"; sleep 0.01; done'" >"$work/scroller"
chmod +x "$work/scroller"
LC_ALL=C DISPLAY=:$n setsid dbus-run-session -- "$work/kwin/kwin_wayland" --x11-display ":$n" \
    --width 1280 --height 800 --socket wayland-bench --xwayland "$work/scroller" >"$work/kwin.log" 2>&1 &
kwin=$!
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/wayland-bench" ] && break; sleep 0.2; done
export WAYLAND_DISPLAY=wayland-bench
kwin_pid=$(pgrep -s "$kwin" -x kwin_wayland | head -1)
[ -n "$kwin_pid" ] || { echo "KWin did not start"; cat "$work/kwin.log"; exit 1; }
sleep 3  # the xterm up and scrolling

mkfifo "$work/marker.in"
"$driver" <"$work/marker.in" >"$work/marker.log" 2>&1 &
exec 7>"$work/marker.in"
echo "place 600 400 50 50" >&7
echo "ellipse 50 50" >&7
hz=$(getconf CLK_TCK)

# measure: KWin's CPU seconds over one round.
measure() {
    local before after
    sleep 2
    before=$(ticks "$kwin_pid")
    sleep "$seconds"
    after=$(ticks "$kwin_pid")
    awk -v a="$after" -v b="$before" -v hz="$hz" 'BEGIN { printf "%.2f", (a - b) / hz }'
}

rows=()
for round in $(seq "$rounds"); do
    echo "color 000000" >&7
    none=$(measure)
    echo "color 010101" >&7
    mapped=$(measure)
    rows+=("| $round | $none s | $mapped s |")
    echo "${rows[-1]}"
done
echo "quit" >&7

{
    echo "# KWin's CPU with a full-screen window repainting, the marker at rest (nested KWin $(dpkg-query -W -f '${Version}' kwin-wayland 2>/dev/null))"
    echo
    echo "Measured $(date -u +%F) on 2 cores shared with other work (load average at the end:"
    echo "$(cut -d' ' -f1-3 /proc/loadavg)). An xterm full screen on Xwayland scrolls a line every 10 ms;"
    echo "KWin's CPU (user + system) over $seconds s per state, the states alternated. \"Nothing mapped\" is the"
    echo "marker at rest now; \"mapped\" is a 50 x 50 layer surface in the overlay layer that never changes,"
    echo "as the marker at rest was before (its transparent buffer; here an almost black one)."
    echo "Nested KWin composites with QPainter and never scans a window out directly, so what the figures can"
    echo "show is only the cost of compositing the small surface into each frame; the larger gain on real"
    echo "hardware, a full-screen window scanned out directly with no overlay above it, cannot be measured here."
    echo
    echo "| round | KWin CPU, nothing mapped | KWin CPU, a surface mapped |"
    echo "|---|---|---|"
    printf '%s\n' "${rows[@]}"
} >"$results"
echo "written: $results"

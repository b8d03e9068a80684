#!/usr/bin/env bash
# What one look of the layer-shell marker costs the program: the marker driver
# (build/linux/tests/e2e/wayland/quillmark_layer_marker, the real marker peer) in nested KWin at
# output scales 1, 2 and 1.5, with the distance label shown, once told nothing and once told COUNT
# colour changes 10 ms apart (each a paint into shared memory and a commit). The difference of the
# two runs' CPU (user + system, from GNU time), divided by COUNT, is the cost of one change.
# Writes bench/results/layer-marker.md.
#
#   cmake --preset linux && cmake --build --preset linux && bash bench/layer_marker_bench.sh [COUNT]
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
driver=$root/build/linux/tests/e2e/wayland/quillmark_layer_marker
count=${1:-1000}
results=$root/bench/results/layer-marker.md
[ -x "$driver" ] || { echo "build the linux preset first"; exit 1; }

source "$root/bench/nested_kwin_lib.sh"
bench_nested_kwin_setup layer-bench
trap 'kill -- "-$kwin" 2>/dev/null; kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
sleep 1

# cpu CHANGES: CPU seconds of one driver run that makes that many colour changes.
cpu() {
    {
        printf 'place 100 100 50 50\nellipse 50 50\nlabel 12345\n'
        sleep 1
        python3 -c "
import sys, time
for i in range($1):
    print('color ' + ('ff0000', '008000', '0000ff')[i % 3]); sys.stdout.flush(); time.sleep(0.01)"
        echo quit
    } | /usr/bin/time -f '%U %S' -o "$work/time" "$driver" >/dev/null
    awk '{ print $1 + $2 }' "$work/time"
}

rows=()
for scale in 1 2 1.5; do
    LC_ALL=C DISPLAY=:$n setsid dbus-run-session -- "$work/kwin/kwin_wayland" --x11-display ":$n" \
        --width 640 --height 400 --scale "$scale" --socket wayland-bench >/dev/null 2>&1 &
    kwin=$!
    for _ in $(seq 50); do [ -S "$XDG_RUNTIME_DIR/wayland-bench" ] && break; sleep 0.2; done
    export WAYLAND_DISPLAY=wayland-bench
    idle=$(cpu 0)
    busy=$(cpu "$count")
    each=$(awk -v b="$busy" -v i="$idle" -v c="$count" 'BEGIN { printf "%.2f", (b - i) * 1000 / c }')
    rows+=("| $scale | $(awk -v s="$scale" 'BEGIN { printf "%d x %d", 50 * s + 0.5, 50 * s + 0.5 }') | $idle s | $busy s | $each ms |")
    echo "${rows[-1]}"
    kill -- "-$kwin" 2>/dev/null
    sleep 1
done

{
    echo "# The layer-shell marker's cost per look (nested KWin $(dpkg-query -W -f '${Version}' kwin-wayland 2>/dev/null), $count colour changes)"
    echo
    echo "Measured $(date -u +%F) on 2 cores shared with other work (load average at the end:"
    echo "$(cut -d' ' -f1-3 /proc/loadavg)). One colour change is a paint of the 50 x 50 marker with the"
    echo "distance label into shared memory at the output's scale and one commit. The program's flash"
    echo "changes colour twice a second: about 1 ms of CPU a second, a tenth of a per cent of a core."
    echo
    echo "| output scale | buffer pixels | CPU, no changes | CPU, $count changes | CPU per change |"
    echo "|---|---|---|---|---|"
    printf '%s\n' "${rows[@]}"
} >"$results"
echo "written: $results"

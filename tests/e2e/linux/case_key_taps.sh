#!/usr/bin/env bash
# Key taps shorter than a poll period are not lost (XInput 2 raw key events between polls): a 30 ms
# tap of F2 with the pointer resting starts a flash, 30 ms taps of F3 and F4 switch measuring on and
# off and store it. An xterm has the keyboard focus all along.
. "$(dirname "$0")/lib.sh"
case_begin key_taps
require "program present" install_app

write_settings '[TimeTenmetu]\r\nTime=600\r\n'
require "starts with the idle flash 10 minutes away" start_and_wait_tray app
xterm -geometry 40x5+600+600 &
echo $! >"$E2E_DIR/pids/xterm"
term=$(wait_for_window xterm 10)
require "the xterm has the keyboard focus" focus_window "$term"

# tap KEY : a 30 ms tap in one xdotool run, so that starting a second process does not stretch it.
tap() { xdotool keydown "$1" sleep 0.03 keyup "$1"; }

tap_flashes() {
    local px=$1 py=$2
    xdotool mousemove "$px" "$py"
    sleep 0.5
    [ "$(screenshot_pixel $((px + 35)) $((py + 35)))" = 0,0,0 ] || { echo "coloured before the tap"; return 1; }
    tap F2
    wait_pixel $((px + 35)) $((py + 35)) 255,0,0 1000 >/dev/null || { echo "no red within 1 s of the tap"; return 1; }
}
n=0
for spot in "200 200" "700 250" "300 450"; do
    n=$((n + 1))
    # shellcheck disable=SC2086
    check "30 ms tap of F2 number $n, pointer resting at (${spot/ /,}): the marker flashes" tap_flashes $spot
done

xdotool mousemove 500 400
sleep 0.3
for round in 1 2; do
    tap F3
    check "30 ms tap of F3 (round $round): [UseMoveLength] Enable=1" wait_settings UseMoveLength Enable 1 3
    sleep 0.3
    tap F4
    check "30 ms tap of F4 (round $round): [UseMoveLength] Enable=0" wait_settings UseMoveLength Enable 0 3
    sleep 0.3
done
check "the xterm kept the focus" [ "$(xdotool getactivewindow)" = "$term" ]

case_end

#!/usr/bin/env bash
# Key taps shorter than a poll period are not lost: a 30 ms tap of F2 with the pointer resting starts a
# flash, and 30 ms taps of F3 and F4 switch measuring on and off and store it. Polled alone, a tap this
# short is seen by about one poll in three, so each kind of tap is repeated: all of them must count.
. "$(dirname "$0")/lib.sh"
case_begin key_taps
require "program copied into the prefix" install_app

write_settings '[TimeTenmetu]\r\nTime=600\r\n'
require "starts with the idle flash 10 minutes away" start_and_wait_tray app

# tap KEY : a 30 ms tap with the X focus on the tray window (keys reach Wine only through one of its
# windows). One xdotool run, so that starting a second process does not stretch the tap.
tap() {
    xdotool windowfocus --sync "$(tray_window)" keydown "$1" sleep 0.03 keyup "$1"
}

# tap_flashes PX PY : rest the pointer at (PX,PY), tap F2 for 30 ms and watch the marker's centre
# (pointer + 35); prints when it turned red, counted from the key going down.
tap_flashes() {
    local px=$1 py=$2 t0 raw=$E2E_DIR/logs/tap-raw.txt series=$E2E_DIR/logs/tap-$1-$2.txt
    xdotool mousemove "$px" "$py"
    sleep 0.5
    pixel_watch_start $((px + 35)) $((py + 35)) 1500 "$raw" || return 1
    sleep 0.2
    t0=$(_e2e_ms)
    tap F2 || return 1
    pixel_watch_end "$t0" >"$series"
    awk '$1 < 0 && $2 != "black" { print "coloured before the tap (" $1 " ms): " $2; bad = 1; exit }
        $1 >= 0 && $2 == "red" { t = $1; exit }
        END {
            if (bad) exit 1
            if (t == "") { print "no red after the tap"; exit 1 }
            if (t > 1000) { print "red only " t " ms after the tap"; exit 1 }
            print "red " t " ms after the tap" }' "$series"
}
n=0
for spot in "200 200" "700 250" "300 550" "900 500"; do
    n=$((n + 1))
    # shellcheck disable=SC2086
    check "30 ms tap of F2 number $n, pointer resting at (${spot/ /,}): the marker flashes" tap_flashes $spot
done
screenshot "$E2E_SHOTS/after-f2-taps.png"

# Measuring is off at the start (no entry stored).
xdotool mousemove 500 400
sleep 0.3
for round in 1 2; do
    tap F3
    check "30 ms tap of F3 (round $round): Settei.ini has [UseMoveLength] Enable=1" \
        wait_settings UseMoveLength Enable 1 3
    sleep 0.3
    tap F4
    check "30 ms tap of F4 (round $round): Settei.ini has [UseMoveLength] Enable=0" \
        wait_settings UseMoveLength Enable 0 3
    sleep 0.3
done

case_end

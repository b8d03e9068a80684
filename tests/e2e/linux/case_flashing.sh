#!/usr/bin/env bash
# Flashing: with the pointer resting, the round marker beside it cycles red, green, blue; it never
# takes the focus; a move ends the flash; the show key F2 starts one while another program has the
# keyboard focus.
. "$(dirname "$0")/lib.sh"
case_begin flashing
require "program present" install_app

# The marker is 50x50 at pointer + 10: its centre is at pointer + 35.
write_settings '[TimeTenmetu]\r\nTime=0\r\n'
require "starts with Time=0 and docks its icon" start_and_wait_tray app
xterm -geometry 40x10+600+500 -bg grey50 &
echo $! >"$E2E_DIR/pids/xterm"
term=$(wait_for_window xterm 10)
require "the xterm has the keyboard focus" focus_window "$term"
xdotool mousemove 200 200
sleep 0.5

series=$E2E_DIR/logs/flash-series.txt
pixel_watch_start 435 335 3500 "$E2E_DIR/logs/flash-raw.txt"
t0=$(_e2e_ms)
xdotool mousemove 400 300
pixel_watch_end "$t0" >"$series"
screenshot "$E2E_SHOTS/flashing.png"

cycle() {
    awk '$1 >= 0 { c = $2; if (c != last) { seq = seq " " c "@" $1; last = c } }
        END {
            print "changes:" seq
            if (seq !~ /red@[0-9]+ green@[0-9]+ blue@[0-9]+ red@/) exit 1
        }' "$series"
}
check "resting pointer (Time=0): the marker beside it goes red, green, blue and red again" cycle

marker_window() {
    local w g
    w=$(find_window_by_title Form2 | head -1)
    [ -n "$w" ] || { echo "no visible window titled Form2"; return 1; }
    g=$(window_geometry "$w")
    [ "$g" = "410 310 50 50" ] || { echo "marker at $g"; return 1; }
    xwininfo -id "$w" | grep -q 'Override Redirect State: yes' || { echo "not override-redirect"; return 1; }
}
check "the marker is a 50x50 frameless window at pointer + 10" marker_window

check "the marker is round: its corners show the screen below" marker_corners_transparent

focus_kept() {
    local active
    active=$(xdotool getactivewindow 2>/dev/null)
    [ "$active" = "$term" ] || { echo "active window $active, xterm $term"; return 1; }
}
check "the xterm keeps the focus while the marker flashes" focus_kept

xdotool mousemove 900 300
gone() { wait_pixel 435 335 0,0,0 1500 >/dev/null || { echo "old spot is $(screenshot_pixel 435 335)"; return 1; }; }
check "a move ends the flash: the old spot shows the screen again" gone
follows() { wait_pixel 935 335 255,0,0 1500 >/dev/null || { echo "new spot is $(screenshot_pixel 935 335)"; return 1; }; }
check "resting at the new place, the flash starts there with red" follows

# Near the right and bottom edges of the monitor the marker flips above and left of the pointer.
xdotool mousemove 1015 760
check "near the right and bottom edges the marker flips above and left of the pointer" wait_flash_colour 1000 745

# Default settings: the idle trigger waits 30 s; F2 starts a flash while the xterm has the focus.
kill_apps
rm -rf "$(prefix_dir documents)/ユウナギ堂"
require "starts without Settei.ini" start_and_wait_tray app
require "the xterm has the keyboard focus" focus_window "$term"
xdotool mousemove 300 400
sleep 1
not_flashing() { [ "$(screenshot_pixel 335 435)" = 0,0,0 ] || { echo "pixel $(screenshot_pixel 335 435)"; return 1; }; }
check "with the default idle time nothing flashes after a short rest" not_flashing
key_hold F2 400 &
show_key() { wait_pixel 335 435 255,0,0 1500 >/dev/null || { echo "pixel $(screenshot_pixel 335 435)"; return 1; }; }
check "holding F2 with the pointer resting starts the flash, the xterm focused" show_key
wait $!
screenshot "$E2E_SHOTS/show-key.png"

case_end

#!/usr/bin/env bash
# Several monitors (RandR outputs of a VNC X server): the marker flips at the right and bottom edges of
# the monitor that holds the pointer, with the primary left of, right of and below another monitor,
# through layout changes while the program runs; the distance circle the same. Judged by the screen's
# pixels and by the marker window's geometry.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/../monitors_lib.sh"
case_begin monitors
require "program present" install_app
require "a display with two monitors, the primary left, with openbox and trayer" \
    start_monitors_display "1024x768+0+0*" "800x600+1024+0"

# marker_window_is X Y SIDE : the marker's X window is SIDE x SIDE at X,Y.
marker_window_is() {
    local g
    g=$(window_geometry "$(find_window_by_title Form2 | head -1)")
    [ "$g" = "$1 $2 $3 $3" ] || { echo "marker window (titled Form2) at '${g:-none}', wanted $1 $2 $3 $3"; return 1; }
    echo "window at $1,$2"
}

write_settings '[TimeTenmetu]\r\nTime=0\r\n'
require "starts with Time=0 and docks its icon" start_and_wait_tray app
monitor_walk

case_end

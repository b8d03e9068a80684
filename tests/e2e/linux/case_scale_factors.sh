#!/usr/bin/env bash
# Qt's scaling variables, as desktops and users set them, leave the program unscaled: pointer,
# monitors and the marker share X's device pixels. For each one, a pointer resting at 600,500 (outside
# a 1024x768 screen halved) gets its 50x50 marker at 610,510, and at the screen's bottom-right corner
# the marker flips above and left of the pointer by the monitor's device-pixel size.
. "$(dirname "$0")/lib.sh"
case_begin scale_factors
require "program present" install_app
write_settings '[TimeTenmetu]\r\nTime=0\r\n'

marker_at() {
    local want=$1 w g
    w=$(find_window_by_title Form2 | head -1)
    [ -n "$w" ] || { echo "no visible marker window"; return 1; }
    g=$(window_geometry "$w")
    [ "$g" = "$want" ] || { echo "marker window at $g, wanted $want"; return 1; }
}

rests_beside() {
    xdotool mousemove 600 500
    wait_flash_colour 635 535 2000 || return 1
    marker_at "610 510 50 50"
}

flips_at_corner() {
    xdotool mousemove 1015 760
    wait_flash_colour 1000 745 2000 || return 1
    marker_at "975 720 50 50"
}

while read -r setting; do
    [ -n "$setting" ] || continue
    for variable in $setting; do export "${variable?}"; done
    require "$setting: starts and docks its icon" start_and_wait_tray app
    for variable in $setting; do unset "${variable%%=*}"; done
    check "$setting: pointer resting at 600,500, a 50x50 marker flashes at 610,510" rests_beside
    check "$setting: at the bottom-right corner the marker flips inside the 1024x768 monitor" flips_at_corner
    kill_apps
done <<'TABLE'
QT_SCALE_FACTOR=2
QT_SCREEN_SCALE_FACTORS=2 QT_AUTO_SCREEN_SCALE_FACTOR=1 QT_DEVICE_PIXEL_RATIO=2
QT_ENABLE_HIGHDPI_SCALING=1 QT_SCALE_FACTOR=1.5
TABLE

case_end

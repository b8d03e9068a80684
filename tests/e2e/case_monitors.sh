#!/usr/bin/env bash
# Several monitors: the marker flips at the right and bottom edges of the monitor that holds the
# pointer, with the primary left of, right of and below another monitor (monitors left of or above it
# have negative coordinates for Windows programs), through layout changes while the program runs; the
# distance circle the same. Judged by the screen's pixels and by the marker window's place in Windows
# coordinates.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/monitors_lib.sh"
case_begin monitors
require "program copied into the prefix" install_app
require "a display with two monitors, the primary left" start_monitors_display "1024x768+0+0*" "800x600+1024+0"

# to_windows X Y : a point of the X screen in Windows coordinates (the primary's corner is 0,0).
to_windows() {
    local ox oy
    read -r ox oy <<<"$(primary_origin)"
    echo "$(($1 - ox)) $(($2 - oy))"
}

# layout_seen : within 10 s, Windows programs (a new process) see the monitors of the layout set last.
layout_seen() {
    local m want="" got t0 w h x y p
    for m in "${E2E_MONITORS[@]}"; do
        read -r w h x y p <<<"$(monitor_fields "$m")"
        read -r x y <<<"$(to_windows "$x" "$y")"
        want+="$x,$y ${w}x${h}$([ "$p" = 1 ] && echo ' primary')"$'\n'
    done
    want=$(printf '%s' "$want" | sort)
    t0=$(_e2e_ms)
    while :; do
        got=$(inspect monitors | sort)
        [ "$got" = "$want" ] && { echo "$got" | tr '\n' ';'; echo; return 0; }
        [ $(($(_e2e_ms) - t0)) -lt 10000 ] || break
        sleep 0.3
    done
    echo "Windows programs see: $(echo "$got" | tr '\n' ';'); wanted: $(echo "$want" | tr '\n' ';')"
    return 1
}

# marker_window_is X Y SIDE : the program's layered window is SIDE x SIDE at X,Y of the X screen, that
# is at that point's Windows coordinates.
marker_window_is() {
    local wx wy list
    read -r wx wy <<<"$(to_windows "$1" "$2")"
    list=$(inspect list | awk -v exe="$E2E_APP_CLASS" 'tolower($3) == tolower(exe) && / layered/')
    printf '%s\n' "$list" | grep -q " $wx,$wy ${3}x${3} " ||
        { echo "no layered window at $wx,$wy ${3}x${3} (Windows coordinates): $list"; return 1; }
    echo "window at $wx,$wy in Windows coordinates"
}

write_settings '[TimeTenmetu]\r\nTime=0\r\n'
require "starts with Time=0 and shows its tray icon" start_and_wait_tray app
monitor_walk

case_end

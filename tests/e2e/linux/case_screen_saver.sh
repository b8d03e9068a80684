#!/usr/bin/env bash
# While the session is away no marker stands above it: the X screen saver switched on (xset s
# activate) or the desktop's screen saver reported active on the session bus (ActiveChanged) takes a
# flashing marker off the screen, and the flash pauses (the program sleeps as at rest, where it used
# to wake 4 times a second); when the session is back the marker is there again, still flashing where
# it was.
. "$(dirname "$0")/lib.sh"
case_begin screen_saver
require "program present" install_app
write_settings '[TimeTenmetu]\r\nTime=0\r\n'

# marker_state : the marker window's map state (IsViewable, IsUnMapped).
marker_state() {
    local w
    w=$(xdotool search --name '^Form2$' 2>/dev/null | head -1)
    [ -n "$w" ] && xwininfo -id "$w" 2>/dev/null | sed -n 's/.*Map State: //p'
}

# marker_stays STATE SECONDS : the marker reaches STATE within 2 s and keeps it for SECONDS more.
marker_stays() {
    local want=$1 i
    for i in $(seq 1 20); do [ "$(marker_state)" = "$want" ] && break; sleep 0.1; done
    for i in $(seq 1 $(($2 * 10))); do
        [ "$(marker_state)" = "$want" ] || { echo "marker is $(marker_state), wanted $want"; return 1; }
        sleep 0.1
    done
}

flashing_again() { marker_stays IsViewable 0 && wait_flash_colour 435 335 2000; }

rest_and_flash() {
    move_in_steps 400 300
    wait_flash_colour 435 335 2000
}

require "starts and docks its icon" start_and_wait_tray app
check "pointer resting at 400,300: the marker flashes" rest_and_flash
xset s activate
check "X screen saver on: the marker window is off the screen and stays off" marker_stays IsUnMapped 1
check "and the paused flash lets the program sleep (flashing: about 20 times in 5 s)" asleep_at_rest "$(app_pid app)" 5 10
xset s reset
check "X screen saver off again: the marker is back and flashing" flashing_again
kill_apps

# The desktop's screen saver, on a session bus of the case's own.
bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || bus=
bus_address=$(head -1 <<<"$bus")
bus_pid=$(sed -n 2p <<<"$bus")
require "a session bus of the case's own" [ -n "$bus_address" ]
trap 'kill "$bus_pid" 2>/dev/null; case_cleanup' EXIT
export DBUS_SESSION_BUS_ADDRESS=$bus_address
saver_active() {
    dbus-send --session --type=signal /org/freedesktop/ScreenSaver org.freedesktop.ScreenSaver.ActiveChanged "boolean:$1"
}
require "starts on the session bus and docks its icon" start_and_wait_tray app
move_in_steps 420 320
check "pointer resting again: the marker flashes" wait_flash_colour 455 355 2000
saver_active true
check "desktop screen saver active: the marker window is off the screen and stays off" marker_stays IsUnMapped 1
check "and the paused flash lets the program sleep" asleep_at_rest "$(app_pid app)" 5 10
saver_active false
check "desktop screen saver gone: the marker is back" marker_stays IsViewable 0
unset DBUS_SESSION_BUS_ADDRESS

case_end

#!/usr/bin/env bash
# A message bus that accepts connections and never answers holds nothing up: with such a socket as
# the session bus and as the system bus the tray icon comes about as soon as with no bus at all (the
# old program waited about 48 s on the session bus), the idle flash with Time=2 starts on time, and
# the program ends at once through its menu. The same with the silent socket where a systemd user
# session keeps the bus, $XDG_RUNTIME_DIR/bus, which libdbus connects to by itself when
# DBUS_SESSION_BUS_ADDRESS is not set: with the variable unset, and with it naming that socket.
. "$(dirname "$0")/lib.sh"
case_begin silent_bus
require "program present" install_app
require "python3 for the silent socket" command -v python3

silent=$E2E_DIR/silent-bus
mkdir -p "$silent"
# silent_socket PATH : listens at PATH, takes every connection and never writes a byte.
silent_socket() {
    python3 -c '
import os, socket, sys, time
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind(sys.argv[1]); s.listen(16)
held = []
while True: held.append(s.accept()[0])' "$1" &
    echo $! >>"$silent/pids"
}
silent_socket "$silent/session"
silent_socket "$silent/system"
trap 'kill $(cat "$silent/pids") 2>/dev/null; case_cleanup' EXIT
for i in $(seq 1 50); do [ -S "$silent/session" ] && [ -S "$silent/system" ] && break; sleep 0.1; done

# start_timed : starts the program and sets icon_ms to the milliseconds until the tray shows the icon.
start_timed() {
    local t0
    t0=$(_e2e_ms)
    start_and_wait_tray app || return 1
    icon_ms=$(($(_e2e_ms) - t0))
}

write_settings '[TimeTenmetu]\r\nTime=2\r\n'
unset DBUS_SESSION_BUS_ADDRESS DBUS_SYSTEM_BUS_ADDRESS
require "starts with no bus and docks its icon" start_timed
plain=$icon_ms
kill_apps

export DBUS_SESSION_BUS_ADDRESS=unix:path=$silent/session DBUS_SYSTEM_BUS_ADDRESS=unix:path=$silent/system
require "starts with both buses silent and docks its icon" start_timed
silent_time=$icon_ms
# within_two_seconds WHAT : the last start docked its icon within 2 s of the start without a bus.
within_two_seconds() {
    echo "icon after $icon_ms ms with $1, $plain ms with none"
    [ "$icon_ms" -le $((plain + 2000)) ]
}
check "the icon comes within 2 s of a start without a bus" within_two_seconds "silent buses"

move_in_steps 380 300
sleep 1
series=$E2E_DIR/logs/silent-bus-series.txt
pixel_watch_start 435 335 3500 "$E2E_DIR/logs/silent-bus-raw.txt"
t0=$(_e2e_ms)
xdotool mousemove_relative 20 0
pixel_watch_end "$t0" >"$series"
check "with Time=2 the idle flash starts 2 s after the last move" flash_starts_between "$series" 1900 2900
# The watches still wait for their buses: ending the program does not wait for them.
if menu=$(tray_open_menu 3); then
    menu_choose "$menu" e
    rc=$(wait_app_exit app 10)
    check "終了(&E) ends the program with exit code 0 within 10 s (got '${rc:-still running}')" [ "${rc:-x}" = 0 ]
else
    fail "the tray menu opens"
fi
unset DBUS_SESSION_BUS_ADDRESS DBUS_SYSTEM_BUS_ADDRESS

mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
silent_socket "$XDG_RUNTIME_DIR/bus"
for i in $(seq 1 50); do [ -S "$XDG_RUNTIME_DIR/bus" ] && break; sleep 0.1; done
if check "starts with a silent bus at \$XDG_RUNTIME_DIR/bus and no address, and docks its icon" start_timed; then
    check "the icon comes within 2 s of a start without a bus" within_two_seconds "the runtime folder's bus silent"
fi
kill_apps
export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
if check "starts with the address naming that silent bus, and docks its icon" start_timed; then
    check "the icon comes within 2 s of a start without a bus" within_two_seconds "the named bus silent"
fi
kill_apps
unset DBUS_SESSION_BUS_ADDRESS

case_end

#!/usr/bin/env bash
# While the session is locked or its remote client is gone, nothing the program shows can be seen, and
# the flash pauses: the program sleeps as at rest, where it woke about 40 times a second under Wine
# to change colours. When the session is back the flash goes on. Wine itself never reports a session
# change (its WTSRegisterSessionNotification is a stub), so the case posts the messages Windows sends
# (WM_WTSSESSION_CHANGE) to the program's session window, and sends the display power reports from
# inside the program's process (the message carries a pointer): the console's monitor
# (GUID_CONSOLE_DISPLAY_STATE) and the session's own display (GUID_SESSION_DISPLAY_STATUS). A user who
# locks the office computer, whose monitor then sleeps, and connects to the same session from home
# sees the flash once unlocked: the console's monitor says nothing of the remote client's screen.
. "$(dirname "$0")/lib.sh"
case_begin session_away
require "program copied into the prefix" install_app
require "inspector built" build_inspector "$E2E_DIR/bin"

# still_flashing : the marker shows at least two of the flash colours within 2.5 s.
still_flashing() {
    local seen
    seen=$(sample_pixel 435 335 2500 | awk '$2 ~ /^(red|green|blue)$/ { print $2 }' | sort -u | tr '\n' ' ')
    echo "colours seen: ${seen:-none}"
    [ "$(wc -w <<<"$seen")" -ge 2 ]
}
# session_change N : posts the session change from inside the program's virtual desktop, where its
# windows are found.
session_change() {
    timeout 20 "$E2E_WINE64" explorer "/desktop=quillmark,1280x800" "$E2E_INSPECT_EXE" session QuillmarkSessionWatch "$1" 2>/dev/null | tr -d '\r'
}
# display_report console|session N : the display power report N (0 off, 1 on) of that display.
display_report() {
    timeout 20 "$E2E_WINE64" explorer "/desktop=quillmark,1280x800" "$E2E_INSPECT_EXE" display QuillmarkSessionWatch "$1" "$2" 2>/dev/null | tr -d '\r'
}

write_settings '[TimeTenmetu]\r\nTime=0\r\n'
require "starts inside a virtual desktop with the idle flash at once" start_in_desktop
pid=$(program_pid)
move_in_steps 400 300
check "the pointer rests: the marker flashes" still_flashing

require "the workstation is locked" session_change 7
check "locked: the flash pauses and the program sleeps (flashing: about 200 times in 5 s)" asleep_at_rest "$pid" 5 20
require "unlocked" session_change 8
check "unlocked: the marker flashes again" still_flashing

require "the remote client goes away" session_change 4
check "disconnected: the program sleeps" asleep_at_rest "$pid" 5 20
require "the client comes back" session_change 3
check "connected again: the marker flashes again" still_flashing

require "the remote client goes away again" session_change 4
require "the user is back at the console" session_change 1
require "the console's monitor goes off" display_report console 0
check "monitor off: the program sleeps" asleep_at_rest "$pid" 5 20
require "locked" session_change 7
require "the console switches away" session_change 2
require "a remote client connects to the session" session_change 3
require "unlocked from the remote client" session_change 8
check "remote and unlocked: the marker flashes, the console's monitor still off" still_flashing

require "the session's display goes off" display_report session 0
check "the session's display off: the program sleeps" asleep_at_rest "$pid" 5 20
require "the session's display comes on" display_report session 1
check "the session's display on: the marker flashes again" still_flashing

case_end

#!/usr/bin/env bash
# While the session is locked or its remote client is gone, nothing the program shows can be seen, and
# the flash pauses: the program sleeps as at rest, where it woke about 40 times a second under Wine
# to change colours. When the session is back the flash goes on. Wine itself never reports a session
# change (its WTSRegisterSessionNotification is a stub), so the case posts the messages Windows sends
# (WM_WTSSESSION_CHANGE) to the program's session window. The display switched off
# (GUID_CONSOLE_DISPLAY_STATE) cannot be shown: that message carries a pointer into the program.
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

case_end

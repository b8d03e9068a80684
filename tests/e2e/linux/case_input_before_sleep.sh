#!/usr/bin/env bash
# Nothing the X server sent is slept through: a press of F2 that Xlib reads into its own queue just
# before the event loop sleeps (at the flush that starts the motion watch, or at the round trips that
# look up a changed key map) wakes the loop at once. Driven on the display's real connection by a
# helper that runs the backend's event parts with Qt's event loop, as the program does.
. "$(dirname "$0")/lib.sh"
case_begin input_before_sleep
helper=${QM_E2E_HELPERS:-$E2E_LIB_DIR/../../../build/linux/tests/e2e/linux/helpers}/input_before_sleep
require "helper built (cmake --build --preset linux)" test -x "$helper"

# The helper gives key code 200 another key to change the map; it gets its old keys back after.
old_keys=$(xmodmap -pke | grep '^keycode 200 =')
out=$(timeout 60 "$helper" 2>&1)
status=$?
xmodmap -e "${old_keys:-keycode 200 =}"
while IFS= read -r line; do
    case "$line" in
        PASS:*) pass "${line#PASS: }" ;;
        FAIL:*) fail "${line#FAIL: }" ;;
        *) echo "$line" ;;
    esac
done <<<"$out"
check "the helper ran to its end" [ "$status" -le 1 ]

case_end

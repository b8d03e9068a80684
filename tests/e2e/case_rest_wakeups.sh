#!/usr/bin/env bash
# At rest the program sleeps until something happens, and still answers at once. It runs inside a Wine
# virtual desktop, where pointer motion over the whole screen reaches it as raw input (without one,
# Wine reports motion only over its own windows, and the program keeps polling): after 10 s at rest a
# 30 ms tap of F2 starts a flash; a one-pixel move ends it within 150 ms; with Time=2 the idle flash
# starts 2 s after the last move; F3 after a long rest shows the distance label.
. "$(dirname "$0")/lib.sh"
case_begin rest_wakeups
require "program copied into the prefix" install_app

write_settings '[TimeTenmetu]\r\nTime=600\r\n'
require "starts inside a virtual desktop with the idle flash 10 minutes away" start_in_desktop
pid=$(program_pid)
# A few moves: the program sees the motion reported, and trusts it to wake it from then on.
move_in_steps 400 300
sleep 1
check "at rest the program sleeps (the 100 ms poll: about 50 times in 5 s)" asleep_at_rest "$pid" 5 20
sleep 4
desktop_tap F2
check "after 10 s at rest a 30 ms tap of F2 starts a flash" wait_flash_colour 435 335 1000

series=$E2E_DIR/logs/end-series.txt
pixel_watch_start 435 335 1500 "$E2E_DIR/logs/end-raw.txt"
sleep 0.2
t0=$(_e2e_ms)
xdotool mousemove 401 300
pixel_watch_end "$t0" >"$series"
check "a one-pixel move ends the flash within 150 ms" flash_ends_within "$series" 150

sleep 10
desktop_tap F3
check "F3 after a long rest switches measuring on" wait_settings UseMoveLength Enable 1 3
check "and the label shows beside the resting pointer" yellow_label_at 421 340

kill_apps
# The program runs on inside the desktop after its launcher ended: end the whole Wine session, and
# wait until its server has gone (a desktop started while it still ends may never show).
stop_prefix
write_settings '[TimeTenmetu]\r\nTime=2\r\n'
require "starts again with Time=2" start_in_desktop
move_in_steps 380 300
sleep 1
series=$E2E_DIR/logs/idle-series.txt
pixel_watch_start 435 335 3500 "$E2E_DIR/logs/idle-raw.txt"
sleep 0.2
t0=$(_e2e_ms)
xdotool mousemove 400 300
pixel_watch_end "$t0" >"$series"
# The poll that finds the idle time up comes within 100 ms of it; the screen samples come a few
# hundred ms apart on a loaded machine.
check "with Time=2 the idle flash starts 2 s after the last move" flash_starts_between "$series" 1900 2900

case_end

#!/usr/bin/env bash
# The keyboard map changed while the program runs (xmodmap, as session scripts do): F2 moved to a
# key code that had no symbol, and taken off its old one, keeps starting a flash without a restart;
# moved back, it works there again. The map is put back however the case ends.
. "$(dirname "$0")/lib.sh"
case_begin key_map_change
require "program present" install_app

write_settings '[TimeTenmetu]\r\nTime=600\r\n'
require "starts with the idle flash 10 minutes away" start_and_wait_tray app

old_line=$(xmodmap -pke | awk '$3 == "=" && $4 == "F2" { print; exit }')
old_code=$(awk '{ print $2 }' <<<"$old_line")
free_code=$(xmodmap -pke | awk '$1 == "keycode" && NF == 3 && $2 > 100 { print $2; exit }')
require "F2 has a key code ($old_code) and a free key code is there ($free_code)" \
    [ -n "$old_code" ] && [ -n "$free_code" ]
restore_map() { xmodmap -e "keycode $free_code =" -e "$old_line" 2>/dev/null; }
trap 'restore_map; case_cleanup' EXIT

# code_of_f2 : the key code that carries F2 now (the one xdotool presses for it).
code_of_f2() { xmodmap -pke | awk '$3 == "=" && $4 == "F2" { print $2; exit }'; }

tap_flashes() {
    local px=$1 py=$2
    xdotool mousemove "$px" "$py"
    sleep 0.5
    [ "$(screenshot_pixel $((px + 35)) $((py + 35)))" = 0,0,0 ] || { echo "coloured before the tap"; return 1; }
    xdotool keydown F2 sleep 0.03 keyup F2
    wait_pixel $((px + 35)) $((py + 35)) 255,0,0 1000 >/dev/null || { echo "no red within 1 s of the tap"; return 1; }
}

xmodmap -e "keycode $old_code =" -e "keycode $free_code = F2"
check "xmodmap moved F2 from key code $old_code to $free_code" [ "$(code_of_f2)" = "$free_code" ]
check "F2 on its new key code $free_code: a tap starts the flash" tap_flashes 200 200

restore_map
check "F2 is back on key code $old_code" [ "$(code_of_f2)" = "$old_code" ]
check "F2 on its old key code again: a tap starts the flash" tap_flashes 600 300

case_end

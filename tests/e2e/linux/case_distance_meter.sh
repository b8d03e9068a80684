#!/usr/bin/env bash
# The distance meter: switched on from the menu, a yellow label beside the resting pointer shows the
# travel; it grows with a move, Esc sets it back to 0, F4 and F3 switch measuring off and on.
. "$(dirname "$0")/lib.sh"
case_begin distance_meter
require "program present" install_app
require "starts and docks its icon" start_and_wait_tray app

# label_width PX PY : the width of the label at pointer + (20,40); below it lies the black screen.
label_width() {
    local shot=$E2E_DIR/shots/.label.png
    import -window root -crop "200x1+$(($1 + 10))+$(($2 + 44))" +repage "$shot" 2>/dev/null || return 1
    convert "$shot" -colorspace Gray -threshold 0 -format '%[fx:round(mean*w)]' info: 2>/dev/null
}

menu=$(tray_open_menu 3)
require "the menu opens" [ -n "$menu" ]
menu_choose "$menu" m
check "M switches measuring on: [UseMoveLength] Enable=1" wait_settings UseMoveLength Enable 1 5
xdotool mousemove 300 300
sleep 0.6
screenshot "$E2E_SHOTS/label-travelled-from-tray.png"
yellow() {
    local n
    n=$(convert "$E2E_SHOTS/label-travelled-from-tray.png" -crop "40x14+320+340" +repage -fill black \
        +opaque 'rgb(255,255,0)' -colorspace Gray -threshold 0 -format '%[fx:round(mean*w*h)]' info:)
    [ "${n:-0}" -gt 150 ] || { echo "$n yellow pixels at pointer + (20,40)"; return 1; }
}
check "a yellow label shows beside the resting pointer" yellow
w767=$(label_width 300 300)

key_hold Escape 300
sleep 0.3
w0=$(label_width 300 300)
screenshot "$E2E_SHOTS/label-zero.png"
check "Esc sets the distance back to 0: the label narrows (${w767:-?} -> ${w0:-?} px)" [ "${w0:-99}" -lt "${w767:-0}" ]

xdotool mousemove 500 300 && sleep 0.2 && xdotool mousemove 700 300 && sleep 0.6
screenshot "$E2E_SHOTS/label-400.png"
w1=$(label_width 700 300)
check "after 400 px of travel the label is wider than at 0 (${w0:-?} -> ${w1:-?} px)" [ "${w1:-0}" -gt "$((${w0:-99} + 6))" ]

key_hold F4 300
check "F4 switches measuring off: [UseMoveLength] Enable=0" wait_settings UseMoveLength Enable 0 5
sleep 0.3
no_label() { [ "$(label_width 700 300)" = 0 ] || { echo "label still $(label_width 700 300) px wide"; return 1; }; }
check "the label has gone" no_label
key_hold F3 300
check "F3 switches it on again: [UseMoveLength] Enable=1" wait_settings UseMoveLength Enable 1 5

case_end

#!/usr/bin/env bash
# The About box: opened from the menu, its size and colours, the pictures, the address handed to the
# desktop's opener (xdg-open), closed with Alt+F4.
. "$(dirname "$0")/lib.sh"
case_begin about_box
require "program present" install_app
# A stand-in opener that notes the address it is given.
mkdir -p "$E2E_DIR/opener"
printf '#!/bin/sh\necho "$@" >>"%s"\n' "$E2E_DIR/logs/opened.txt" >"$E2E_DIR/opener/xdg-open"
chmod +x "$E2E_DIR/opener/xdg-open"
rm -f "$E2E_DIR/logs/opened.txt"
PATH=$E2E_DIR/opener:$PATH require "starts and docks its icon" start_and_wait_tray app

menu=$(tray_open_menu 3)
menu_choose "$menu" v
about=$(wait_for_window "$QM_ABOUT_TITLE" 5)
require "V opens a window titled $QM_ABOUT_TITLE" [ -n "$about" ]
sleep 0.3
read -r ax ay aw ah <<<"$(window_geometry "$about")"
shot=$E2E_SHOTS/about.png
screenshot "$shot"
check "its client area is 359x190 as designed (got ${aw}x${ah})" [ "${aw}x${ah}" = 359x190 ]
look() {
    local bg title pic
    bg=$(screenshot_pixel $((ax + 5)) $((ay + 5)) "$shot")
    title=$(convert "$shot" -crop "206x24+$((ax + 40))+$((ay + 24))" +repage -format '%k' info:)
    pic=$(convert "$shot" -crop "97x89+$((ax + 24))+$((ay + 64))" +repage -format '%k' info:)
    [ "$bg" = 255,255,0 ] && [ "$title" -gt 2 ] && [ "$pic" -gt 20 ] ||
        { echo "background $bg, colours in the title $title, in the picture $pic"; return 1; }
}
check "yellow background, the green title and the picture drawn" look

xdotool mousemove $((ax + 150)) $((ay + 165)) && sleep 0.3 && xdotool click 1
opened() {
    local i
    for i in $(seq 1 30); do
        grep -qx 'https://quillmark.example.org/' "$E2E_DIR/logs/opened.txt" 2>/dev/null && return 0
        sleep 0.1
    done
    echo "opener got: $(cat "$E2E_DIR/logs/opened.txt" 2>/dev/null)"
    return 1
}
check "a click on the address hands it to xdg-open" opened
press_key_focused alt+F4 "$about"
check "Alt+F4 closes it" wait_window_gone "$QM_ABOUT_TITLE" 5
check "the program runs on" app_running app

case_end

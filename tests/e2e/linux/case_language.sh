#!/usr/bin/env bash
# The Linux edition in English: with LANG=en_US.UTF-8 the windows and boxes carry English titles, the
# menu and the dialogs are drawn (screenshots) and no text runs out of its window; LANGUAGE=ja before
# the English locale and [Language] Name=ja in Settei.ini bring the Japanese texts back.
. "$(dirname "$0")/lib.sh"
case_begin language
require "program present" install_app
export LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8
require "starts under LANG=en_US.UTF-8 and docks its icon" start_and_wait_tray app

menu=$(tray_open_menu 3)
require "a right click opens the menu" [ -n "$menu" ]
screenshot "$E2E_SHOTS/menu-en.png"
menu_choose "$menu" Escape

# margin_clear WINDOW SHOT : no text pixel (dark, red, green or blue ink) in the 4 pixels at the client
# area's right edge: a text that ran past the window's edge would leave its ink there.
margin_clear() {
    local g x y w h ink
    g=$(window_geometry "$1") || return 1
    read -r x y w h <<<"$g"
    ink=$(convert "$2" -crop "4x${h}+$((x + w - 4))+${y}" +repage -depth 8 txt:- 2>/dev/null |
        awk -F'[(),]+' 'NR > 1 { r = $3; g = $4; b = $5
            if ((r < 90 && g < 90 && b < 90) || (r > 200 && g < 60 && b < 60) || (b > 200 && r < 60 && g < 60)) n++ }
            END { print n + 0 }')
    [ "$ink" -eq 0 ] || { echo "$ink ink pixels at the right edge of the ${w}x${h} window at $x,$y"; return 1; }
}

open_settings() {
    pointer_off_tray
    tray_click 1
    dialog=$(wait_for_window "$1" 5) || return 1
    sleep 0.5
    screenshot "$E2E_SHOTS/settings-$2.png"
}
require "a left click opens the window titled Quillmark Settings" open_settings "Quillmark Settings" en
check "no text of the settings dialog runs past its right edge" margin_clear "$dialog" "$E2E_SHOTS/settings-en.png"
# close_dialog TITLE : Cancel, at its place in the client area.
close_dialog() {
    local x y
    read -r x y _ _ <<<"$(window_geometry "$dialog")"
    xdotool mousemove $((x + 249)) $((y + 436)) click 1
    wait_window_gone "$1" 5
}
check "Cancel closes the dialog" close_dialog "Quillmark Settings"

open_about() {
    local m
    m=$(tray_open_menu 3) || return 1
    menu_choose "$m" a
    about=$(wait_for_window "About Quillmark" 5) || return 1
    sleep 0.5
    screenshot "$E2E_SHOTS/about-en.png"
}
require "A in the menu opens the window titled About Quillmark" open_about
check "no text of the About box runs past its right edge" margin_clear "$about" "$E2E_SHOTS/about-en.png"

second_copy() {
    local box
    start_app second || return 1
    box=$(wait_box Quillmark 10) || return 1
    sleep 0.3
    screenshot "$E2E_SHOTS/notice-en.png"
    focus_window "$box"
    xdotool key Return
    wait_box_gone Quillmark 5
}
check "a second copy's notice is titled Quillmark" second_copy
kill_apps

japanese_again() {
    local name=$1 title=$2
    start_and_wait_tray app || return 1
    open_settings "$title" "$name" || return 1
    margin_clear "$dialog" "$E2E_SHOTS/settings-$name.png" || return 1
    kill_apps
}
# 150 %: the desktop's scale and font resolution set as a desktop sets them; the program keeps X's
# device pixels, and every text must still stay inside its window.
at_150() {
    start_and_wait_tray app || return 1
    open_settings "Quillmark Settings" en-150 || return 1
    margin_clear "$dialog" "$E2E_SHOTS/settings-en-150.png" || return 1
    kill_apps
}
QT_SCALE_FACTOR=1.5 QT_FONT_DPI=144 check "at 150 % (QT_SCALE_FACTOR=1.5, QT_FONT_DPI=144) no text of the settings dialog runs past its right edge" at_150

export LANGUAGE=ja
check "LANGUAGE=ja before the English locale: the dialog is titled $QM_SETTINGS_TITLE" japanese_again language-ja "$QM_SETTINGS_TITLE"
unset LANGUAGE
write_settings '[Language]\r\nName=ja\r\n'
check "[Language] Name=ja in Settei.ini: the dialog is titled $QM_SETTINGS_TITLE" japanese_again override-ja "$QM_SETTINGS_TITLE"
case_end

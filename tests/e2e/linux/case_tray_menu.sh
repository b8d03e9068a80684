#!/usr/bin/env bash
# The tray menu: its items and check marks, the toggles written to Settei.ini at once, and the
# settings dialog from the left button and from the menu.
. "$(dirname "$0")/lib.sh"
case_begin tray_menu
require "program present" install_app
require "starts and docks its icon" start_and_wait_tray app

# Items without separators: 0 register, 1 settings, 2 idle flash, 3 key flash, 4 measure, 5 end, 6 about.
menu=$(tray_open_menu 3)
require "a right click opens the menu" [ -n "$menu" ]
screenshot "$E2E_SHOTS/menu.png"
check "seven items; the idle and key flashes are checked, measuring is not" menu_marks_are 0011000
at_pointer() {
    local g x y
    g=$(window_geometry "$menu") || return 1
    read -r x y _ _ <<<"$g"
    # opened at the pointer on the icon, pushed left and down to stay on the screen
    [ "$y" -le 40 ] && [ "$x" -ge 600 ] || { echo "menu at $g"; return 1; }
}
check "the menu opens beside the tray icon" at_pointer

menu_choose "$menu" t
check "T clears the idle flash: [TimeTenmetu] Enable=0" wait_settings TimeTenmetu Enable 0 5
menu=$(tray_open_menu 3)
check "the idle flash item is unchecked now" menu_marks_are 0001000
menu_choose "$menu" k
check "K clears the key flash: [KeyTenmetu] Enable=0" wait_settings KeyTenmetu Enable 0 5
menu=$(tray_open_menu 3)
menu_choose "$menu" m
check "M switches measuring on: [UseMoveLength] Enable=1" wait_settings UseMoveLength Enable 1 5
menu=$(tray_open_menu 3)
check "only measuring is checked now" menu_marks_are 0000100
menu_choose "$menu" t
check "T again sets the idle flash: [TimeTenmetu] Enable=1" wait_settings TimeTenmetu Enable 1 5
menu=$(tray_open_menu 3)
menu_choose "$menu" Escape
closed() { ! popup_menu_window 1 >/dev/null 2>&1; }
check "Escape closes the menu" closed

pointer_off_tray
tray_click 1
dialog=$(wait_for_window "$QM_SETTINGS_TITLE" 5)
check "a left click opens the settings dialog" [ -n "$dialog" ]
screenshot "$E2E_SHOTS/dialog-from-left-click.png"
press_key_focused alt+F4 "$dialog"
check "Alt+F4 closes the unchanged dialog" wait_window_gone "$QM_SETTINGS_TITLE" 5
menu=$(tray_open_menu 3)
menu_choose "$menu" s
check "S opens the settings dialog" wait_for_window "$QM_SETTINGS_TITLE" 5

case_end

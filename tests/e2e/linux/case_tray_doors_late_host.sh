#!/usr/bin/env bash
# The program first, its tray hosts after it: no tray at all, then trayer (XEmbed only), then an XFCE
# panel that is both a StatusNotifierItem host and an XEmbed tray. The icon is always at exactly one
# door: nowhere, then in trayer, then in the panel alone. The panel's menu and clicks do what the
# program's own do.
. "$(dirname "$0")/lib.sh"
case_begin tray_doors_late_host
. "$E2E_LIB_DIR/doors_lib.sh"
require "program present" install_app
require "a session bus of the case's own" doors_begin

require "starts with no tray of any kind" start_app app
sleep 2
check "nothing of the program shows" no_program_window
require "trayer starts after the program" trayer_start "$TRAYER"
check "the icon docks in trayer" eventually 10 in_trayer_only
screenshot "$E2E_SHOTS/trayer.png"

require "the panel starts after the program" panel_start
check "the icon moves to the panel: one item of the program, nothing docked in trayer" eventually 10 in_panel_only
screenshot "$E2E_SHOTS/panel.png"

xdotool mousemove 400 300
require "a right click on the icon opens the panel's menu" panel_open_menu
screenshot "$E2E_SHOTS/menu.png"
check "it is the program's menu: seven items, the idle and key flashes ticked" menu_marks_are 0011000
check "a click on the idle flash item" menu_click 2
check "clears the idle flash: [TimeTenmetu] Enable=0" wait_settings TimeTenmetu Enable 0 5
xdotool mousemove 400 300
require "the menu opens again" panel_open_menu
check "its idle flash item is unticked now" menu_marks_are 0001000
xdotool key Escape
check "Escape closes it" eventually 3 panel_menu_closed
c=$(panel_icon_centre) && xdotool mousemove $c click 1
check "a left click on the icon opens the settings dialog" wait_for_window "$QM_SETTINGS_TITLE" 5
screenshot "$E2E_SHOTS/dialog.png"
dialog=$(find_window_by_title "$QM_SETTINGS_TITLE" | head -1)
check "the dialog takes the focus" focus_window "$dialog"
xdotool key alt+F4
check "Alt+F4 closes it" wait_window_gone "$QM_SETTINGS_TITLE" 5

case_end

#!/usr/bin/env bash
# LXQt's panel, whose default settings hold two notification areas (StatusNotifierItems and XEmbed
# icons), started after the program and restarted: the icon is one item in the panel, no XEmbed icon
# is docked beside it (nor left as a square on the screen), the panel finds every property it asks
# the item for, and a left click opens the settings dialog. Then the panel with its StatusNotifierItem
# area alone beside trayer, ended and started again: the icon moves between the two, one at a time.
. "$(dirname "$0")/lib.sh"
case_begin tray_doors_lxqt
. "$E2E_LIB_DIR/doors_lib.sh"
require "program present" install_app
require "a session bus of the case's own" doors_begin

require "starts with no tray of any kind" start_app app
sleep 2
require "LXQt's panel starts after the program" lxqt_start
check "the icon shows in the panel as one item of the program, nothing else of it on the screen" \
    eventually 10 in_panel_only
screenshot "$E2E_SHOTS/panel.png"
no_property_errors() {
    ! grep -iE 'IconName|IconThemePath|ToolTip|property' "$E2E_DIR/logs/doors-lxqt.log"
}
check "the panel logs no error about the item's properties" no_property_errors

xdotool mousemove 400 300
c=$(panel_icon_centre) && xdotool mousemove $c click 1
check "a left click on the icon opens the settings dialog" wait_for_window "$QM_SETTINGS_TITLE" 5
dialog=$(find_window_by_title "$QM_SETTINGS_TITLE" | head -1)
check "the dialog takes the focus" focus_window "$dialog"
xdotool key alt+F4
check "Alt+F4 closes it" wait_window_gone "$QM_SETTINGS_TITLE" 5

require "the panel ends" lxqt_stop
check "no host left: nothing of the program shows" eventually 5 no_program_window
require "the panel starts again" lxqt_start
check "the icon returns to the panel alone" eventually 10 in_panel_only
require "the panel ends once more" lxqt_stop

# A panel that hosts only StatusNotifierItems, beside trayer: while the panel is away the icon docks
# in trayer, and it leaves trayer when the panel comes back.
require "trayer starts" trayer_start "$TRAYER"
check "with trayer alone the icon docks there" eventually 10 in_trayer_only
require "a panel for StatusNotifierItems alone starts" lxqt_start sni-only
check "the icon leaves trayer for the panel" eventually 10 in_panel_only
require "that panel ends" lxqt_stop
check "the icon docks in trayer again, trayer still up" eventually 10 in_trayer_only
require "and starts again" lxqt_start sni-only
check "the icon returns to the panel alone" eventually 10 in_panel_only
case_end

#!/usr/bin/env bash
# The tray hosts first, as at a login where the panel is quick: trayer and an XFCE panel that is both a
# StatusNotifierItem host and an XEmbed tray are up when the program starts. The icon shows in the
# panel alone and stays there when trayer ends; with the panel gone too it shows nowhere, docks in
# trayer when that starts again, and returns to the panel alone when the panel restarts; 終了(&E)
# clicked in the panel's menu ends the program and takes the icon away.
. "$(dirname "$0")/lib.sh"
case_begin tray_doors_host_first
. "$E2E_LIB_DIR/doors_lib.sh"
require "program present" install_app
require "a session bus of the case's own" doors_begin
require "trayer is up" trayer_start "$TRAYER"
require "the panel is up" panel_start

require "starts" start_app app
check "the icon shows in the panel alone" eventually 10 in_panel_only
check "nothing docks in trayer" eval '! tray_icon_present'
screenshot "$E2E_SHOTS/panel.png"

require "trayer ends" trayer_stop "$TRAYER"
check "the icon stays in the panel" eventually 5 in_panel_only

# The panel ends (a crash, a restart) and with it the only tray: nothing shows until a tray comes back.
require "the panel ends" panel_stop
check "no host left: nothing of the program shows" eventually 5 no_program_window
require "trayer starts" trayer_start "$TRAYER"
check "the icon docks in trayer" eventually 10 in_trayer_only
require "the panel starts again" panel_start
check "the icon returns to the panel alone" eventually 10 in_panel_only

xdotool mousemove 400 300
require "a right click on the icon opens the panel's menu" panel_open_menu
check "a click on 終了(&E)" menu_click 5
ended() {
    local rc
    rc=$(wait_app_exit app 10) || return 1
    [ "$rc" = 0 ] || { echo "exit code $rc"; return 1; }
}
check "the program ends with exit code 0" ended
left() { [ -z "$(watcher_items)" ] && ! panel_icon_centre; }
check "its item leaves the watcher and the panel" eventually 5 left
case_end

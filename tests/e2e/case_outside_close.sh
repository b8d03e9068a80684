#!/usr/bin/env bash
# Another program closes the running copy (WM_CLOSE to its main window, as the installer does) while the
# duplicate-key message is open, and the session ends (query and end, as at log-off) while the settings
# window's close question is open: each time the program ends at once with exit code 0, its tray icon
# goes, and nothing unsaved is written (no Settei.ini appears).
. "$(dirname "$0")/lib.sh"
case_begin outside_close
require "program copied into the prefix" install_app

QM_MAIN_WINDOW_CLASS=${QM_MAIN_WINDOW_CLASS:-QuillmarkMainWindow}

# open_dialog_with_an_edit : the settings window by a left click on the tray icon, the show key moved to
# F3 (the measuring-on key too).
open_dialog_with_an_edit() {
    tray_click 1 0 || return 1
    wait_for_window "$QM_SETTINGS_TITLE" 10 >/dev/null || { inspect list; return 1; }
    pointer_off_tray
    inspect click "$QM_SETTINGS_TITLE" F3 >/dev/null
}

ends_cleanly() {
    local rc
    rc=$(wait_app_exit app 10)
    [ "${rc:-x}" = 0 ] || { echo "exit code '${rc:-still running after 10 s}'"; return 1; }
    tray_icon_gone || return 1
    [ ! -e "$(qm_settings_file)" ] || { echo "Settei.ini was written: $(tr -d '\r' <"$(qm_settings_file)" | tr '\n' '|')"; return 1; }
}

require "starts and shows its tray icon" start_and_wait_tray app
require "the settings window is open with an unsaved edit" open_dialog_with_an_edit
inspect click "$QM_SETTINGS_TITLE" "ＯＫ" >/dev/null
require "ＯＫ with two equal keys shows the message box" wait_box "$QM_TITLE" 5
require "a WM_CLOSE is posted to the window of class $QM_MAIN_WINDOW_CLASS" inspect close "$QM_MAIN_WINDOW_CLASS"
check "with the message open, the program ends within 10 s with exit code 0, icon gone, nothing written" ends_cleanly
kill_apps

require "started again, it shows its tray icon" start_and_wait_tray app
require "the settings window is open with an unsaved edit (again)" open_dialog_with_an_edit
inspect dismiss "$QM_SETTINGS_TITLE" >/dev/null
require "closing it asks whether to save" wait_box '確認' 5
check "the session end is agreed to and delivered" inspect endsession "$QM_MAIN_WINDOW_CLASS"
check "with the question open, the program ends within 10 s with exit code 0, icon gone, nothing written" ends_cleanly

case_end

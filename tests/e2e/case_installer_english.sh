#!/usr/bin/env bash
# The installer on an English Windows: English pages and buttons, the product named Quillmark, the
# last page naming the menu item "Add to Startup"; it installs the release's files, the English
# read-me among them, and names its Start-menu entry and its entry in Apps & features Quillmark.
. "$(dirname "$0")/lib.sh"
. "$E2E_LIB_DIR/release_lib.sh"
case_begin installer_english
require "a prefix made under the English locale" english_prefix installer-english

require "the release is built (dist/)" release_present
require "the installer starts" run_app_bg setup "$QM_SETUP"
check "its window welcomes in English: Welcome to Quillmark Setup" wait_control 'Welcome to Quillmark Setup' 30
sleep 0.5
screenshot "$E2E_SHOTS/welcome-en.png"
check "the window's title is Quillmark Setup" [ "$(setup_title)" = 'Quillmark Setup' ]
require "Next > leads to the licence" press '&Next >'
require "I Agree leads to the folder" press 'I &Agree'
check "the folder offered is C:\\Program Files\\Quillmark" wait_control 'C:\\Program Files\\Quillmark'
require "Install installs" press '&Install'
finish_tells_menu_item() {
    wait_control '&Finish' 30 >/dev/null || return 1
    screenshot "$E2E_SHOTS/finish-en.png"
    inspect dump "$(setup_title)" | grep -v ' hidden' | grep -F 'choose \"Add to Startup\" in its menu' ||
        { echo "the last page does not name Add to Startup:"; inspect dump "$(setup_title)" | grep -v ' hidden'; return 1; }
}
check "the last page says to use the program's menu item Add to Startup" finish_tells_menu_item
require "Finish ends the installer" press '&Finish'
rc=$(wait_app_exit setup 30)
check "the installer ends with exit code 0 (got '${rc:-still running}')" [ "${rc:-x}" = 0 ]
check "the files are the release's, both read-mes among them" installed_files_are_the_release
check "Apps & features lists it as Quillmark" [ "$(reg_value DisplayName)" = "REG_SZ Quillmark" ]
check "the Start-menu entry Quillmark opens the installed program" \
    link_points "$(start_menu_link Quillmark)" "$QM_INSTALL_WIN\\Quillmark.exe" "$QM_INSTALL_WIN"
check "no Start-menu entry クイルマーク" [ ! -e "$(start_menu_link)" ]

case_end

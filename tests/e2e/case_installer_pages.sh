#!/usr/bin/env bash
# The installer with its pages, as a user goes through them: Japanese texts, the licence, the folder
# under Program Files, then the installation, which writes no Start-up shortcut: its last page tells how
# the program registers itself for start at logon (its menu's スタートアップに登録(&I)).
. "$(dirname "$0")/lib.sh"
. "$E2E_LIB_DIR/release_lib.sh"
case_begin installer_pages

require "the release is built (dist/)" release_present
require "the installer starts" run_app_bg setup "$QM_SETUP"
check "its window is titled クイルマーク セットアップ and welcomes in Japanese" \
    wait_control 'クイルマーク セットアップへようこそ' 30
check "the window's title" [ "$(setup_title)" = 'クイルマーク セットアップ' ]
require "次へ(&N) > leads to the licence" press '次へ(&N) >'
licence_shown() {
    local title
    wait_control '同意する(&A)' || return 1
    title=$(setup_title)
    inspect dump "$title" | grep -F 'RichEdit' | grep -qF '"MIT License\r\n\r\nCopyright (c) 2026 ユウナギ堂' ||
        { echo "no MIT licence text shown"; return 1; }
}
check "the licence page shows the MIT licence" licence_shown
require "同意する(&A) leads to the folder" press '同意する(&A)'
check "the folder offered is C:\\Program Files\\Quillmark" wait_control 'C:\\Program Files\\Quillmark'
check "the folder page's button reads インストール(&I): no option page follows" wait_control 'インストール(&I)'
require "インストール(&I) installs" press 'インストール(&I)'
finish_tells_menu_item() {
    wait_control '完了(&F)' 30 >/dev/null || return 1
    inspect dump "$(setup_title)" | grep -v ' hidden' | grep -F 'スタートアップに登録(&&I)' ||
        { echo "the last page does not name スタートアップに登録(&I):"; inspect dump "$(setup_title)" | grep -v ' hidden'; return 1; }
}
check "the last page says to use the program's menu item スタートアップに登録(&I) for start at logon" finish_tells_menu_item
require "完了(&F) ends the installer" press '完了(&F)'
rc=$(wait_app_exit setup 30)
check "the installer ends with exit code 0 (got '${rc:-still running}')" [ "${rc:-x}" = 0 ]
check "the files are the release's" installed_files_are_the_release
check "the Start-up folder stays empty" startup_folder_empty

case_end

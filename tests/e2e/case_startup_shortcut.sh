#!/usr/bin/env bash
# The Start-up shortcut: スタートアップに登録(&I) writes "クイルマーク.lnk" into the user's Start-up folder
# (target the program, working folder its folder with "\"); the next start finds it and offers the
# removal; removing deletes it; a shortcut deleted behind the program's back gives a message and the
# item keeps offering the removal.
. "$(dirname "$0")/lib.sh"
case_begin startup_shortcut
require "program copied into the prefix" install_app

CAPTION_REGISTER='スタートアップに登録(&I)'
CAPTION_UNREGISTER='スタートアップから削除(&I)'
STARTUP=$(prefix_dir startup)
LINK_FILE=$STARTUP/クイルマーク.lnk
LINK_WIN="$(unix_to_win "$STARTUP")\\クイルマーク.lnk"

menu_reads() {
    local got
    got=$(menu_caption 0)
    [ "$got" = "$1" ] || { echo "the first item reads '$got', wanted '$1'"; return 1; }
}

wait_file() {
    local i
    for i in $(seq 1 50); do
        [ -f "$1" ] && return 0
        sleep 0.1
    done
    echo "no $1; the folder holds: $(ls -A "$(dirname "$1")" 2>/dev/null | tr '\n' '|')"
    return 1
}

wait_file_gone() {
    local i
    for i in $(seq 1 50); do
        [ ! -e "$1" ] && return 0
        sleep 0.1
    done
    echo "$1 is still there"
    return 1
}

startup_empty() {
    mkdir -p "$STARTUP" || return 1
    [ -z "$(ls -A "$STARTUP")" ] || { ls -A "$STARTUP"; return 1; }
}

# ---------------------------------------------------------------- register

require "the prefix's Start-up folder is empty" startup_empty
require "starts and shows its tray icon" start_and_wait_tray app
check "with an empty Start-up folder the first item reads $CAPTION_REGISTER" menu_reads "$CAPTION_REGISTER"

require "i: the menu opens and takes the access key" tray_choose i
check "クイルマーク.lnk appears in the Start-up folder" wait_file "$LINK_FILE"
only_link() {
    local files
    files=$(ls -A "$STARTUP")
    [ "$files" = クイルマーク.lnk ] || { echo "the folder holds: $(printf '%s' "$files" | tr '\n' '|')"; return 1; }
}
check "it is the only file there" only_link
link_target() {
    local got
    got=$(link_field "$LINK_WIN" target)
    [ "$got" = "$QM_APP" ] || { echo "target '$got', wanted '$QM_APP'"; inspect lnk "$LINK_WIN"; return 1; }
    echo "target $got"
}
check "read through the shell, its target is the program's full path" link_target
link_workdir() {
    local got
    got=$(link_field "$LINK_WIN" workdir)
    [ "$got" = "$QM_INSTALL_WIN\\" ] || { echo "working folder '$got', wanted '$QM_INSTALL_WIN\\'"; return 1; }
    echo "working folder $got"
}
check "its working folder is the program's folder with the trailing backslash" link_workdir
link_by_z_path() {
    local z got
    z=$(_e2e_winpath "$LINK_FILE")
    got=$(link_field "$z" target)
    [ "$got" = "$QM_APP" ] || { echo "through $z: target '$got'"; return 1; }
}
check "the same shortcut read by its Z: path has the same target" link_by_z_path
check "the first item now reads $CAPTION_UNREGISTER" menu_reads "$CAPTION_UNREGISTER"
cp "$LINK_FILE" "$E2E_DIR/logs/startup-shortcut.lnk" 2>/dev/null

# ---------------------------------------------------------------- restart: the scan finds it

require "e: the menu opens and takes the access key" tray_choose e
rc=$(wait_app_exit app 10)
check "終了(&E) ends the program (exit code '${rc:-still running}')" [ "${rc:-x}" = 0 ]
check "ending the program leaves the shortcut in place" wait_file "$LINK_FILE"
require "starts again and shows its tray icon" start_and_wait_tray app
check "after the new start the first item reads $CAPTION_UNREGISTER (the scan found it)" \
    menu_reads "$CAPTION_UNREGISTER"

# ---------------------------------------------------------------- remove

require "i: the menu opens and takes the access key (removal)" tray_choose i
check "the shortcut is gone from the Start-up folder" wait_file_gone "$LINK_FILE"
check "nothing else was left in the folder" startup_empty
no_box() {
    sleep 0.5
    ! inspect list | grep -F " #32770 \"$QM_TITLE\" " || return 1
}
check "no box after a removal that worked" no_box
check "the first item reads $CAPTION_REGISTER again" menu_reads "$CAPTION_REGISTER"

# ---------------------------------------------------------------- deleted behind the program's back

require "i: the menu opens and takes the access key (register again)" tray_choose i
check "registered again: クイルマーク.lnk is back" wait_file "$LINK_FILE"
check "the first item reads $CAPTION_UNREGISTER" menu_reads "$CAPTION_UNREGISTER"
rm -f "$LINK_FILE"
require "i: the menu opens and takes the access key (removal of a deleted file)" tray_choose i
box=$(wait_box "$QM_TITLE" 5)
if [ -n "$box" ]; then
    pass "removing a shortcut deleted behind the program's back shows a box titled $QM_TITLE"
    sleep 0.3
    screenshot "$E2E_SHOTS/remove-failed-box.png"
    box_text() {
        local head texts
        head=$(inspect dump "$QM_TITLE" | head -1)
        printf '%s' "$head" | grep -q ' #32770 ' || { echo "not a message box: $head"; return 1; }
        texts=$(dump_static_texts "$QM_TITLE")
        printf '%s\n' "$texts" | grep -qxF 'スタートアップから削除できませんでした。' || { echo "texts: $texts"; return 1; }
    }
    check "the box says スタートアップから削除できませんでした。" box_text
    press_key_focused Return "$box"
    check "Return dismisses the box" wait_box_gone "$QM_TITLE" 5
else
    fail "removing a shortcut deleted behind the program's back shows a box titled $QM_TITLE" "$(inspect list)"
fi
check "the first item still reads $CAPTION_UNREGISTER" menu_reads "$CAPTION_UNREGISTER"
check "no shortcut was written back" wait_file_gone "$LINK_FILE"
check "the program still runs" app_running app

case_end

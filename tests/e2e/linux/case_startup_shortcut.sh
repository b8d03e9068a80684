#!/usr/bin/env bash
# Start at logon: the menu writes an XDG autostart entry that names the program and passes
# desktop-file-validate; after a restart the program finds it and the same item removes it.
. "$(dirname "$0")/lib.sh"
case_begin startup_shortcut
require "program present" install_app
require "starts and docks its icon" start_and_wait_tray app

menu=$(tray_open_menu 3)
menu_choose "$menu" i
entry=$(autostart_entry)
wait_file() { local i; for i in $(seq 1 30); do [ -f "$1" ] && return 0; sleep 0.1; done; echo "no $1"; return 1; }
require "I writes $entry" wait_file "$entry"
fields() {
    local want
    want=$(printf '[Desktop Entry]\nType=Application\nName=Quillmark\nName[ja]=クイルマーク\nTryExec=%s\nExec="%s" --autostart' "$QM_APP" "$QM_APP")
    diff <(printf '%s\n' "$want") <(grep -E '^(\[Desktop Entry\]|Type=|Name(\[[^]]*\])?=|TryExec=|Exec=)' "$entry") || return 1
}
check "the entry is an application named Quillmark (クイルマーク in Japanese) that runs the program by its full path, marked as started at logon" fields
check "the entry passes desktop-file-validate" desktop-file-validate "$entry"

menu=$(tray_open_menu 3)
menu_choose "$menu" e
rc=$(wait_app_exit app 10)
check "ends through the menu (code ${rc:-none})" [ "${rc:-x}" = 0 ]
require "starts again" start_and_wait_tray app2
E2E_TRAY_APP=app2
menu=$(tray_open_menu 3)
screenshot "$E2E_SHOTS/menu-registered.png"
menu_choose "$menu" i
wait_gone() { local i; for i in $(seq 1 30); do [ ! -e "$1" ] && return 0; sleep 0.1; done; echo "$1 still there"; return 1; }
check "after the restart the entry is found, and I removes it" wait_gone "$entry"
menu=$(tray_open_menu 3)
menu_choose "$menu" i
check "I registers it again" wait_file "$entry"

case_end

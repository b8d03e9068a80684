#!/usr/bin/env bash
# The program replaced while it runs (an upgrade renames the new file over it): the autostart entry
# still names its real path, with TryExec. Entries without the logon mark are still found. The entry
# is named in every language of the catalogue (Name, Name[ja]) under one file name for all. Started
# by its entry into a Wayland session, it refuses on standard error only (no box) with exit code 2.
. "$(dirname "$0")/lib.sh"
case_begin autostart_upgrade
require "program present" install_app

QM_APP=$HOME/bin/quillmark
mkdir -p "$HOME/bin" "$(prefix_dir startup)"
cp "$QM_EXE" "$QM_APP"
# An entry as earlier versions wrote it: no mark, no TryExec.
old=$(prefix_dir startup)/mine.desktop
printf '[Desktop Entry]\nType=Application\nName=クイルマーク\nExec="%s"\nTerminal=false\n' "$QM_APP" >"$old"
entry=$(autostart_entry)

require "starts and docks its icon" start_and_wait_tray app
menu=$(tray_open_menu 3)
menu_choose "$menu" i
wait_gone() { local i; for i in $(seq 1 30); do [ ! -e "$1" ] && return 0; sleep 0.1; done; echo "$1 still there"; return 1; }
check "an entry without the mark is found, and I removes it" wait_gone "$old"

cp "$QM_APP" "$QM_APP.new" && mv -f "$QM_APP.new" "$QM_APP"
check "the running program's file was replaced" bash -c '[[ "$(readlink /proc/$1/exe)" == *" (deleted)" ]]' _ "$(app_pid app)"
menu=$(tray_open_menu 3)
menu_choose "$menu" i
wait_file() { local i; for i in $(seq 1 30); do [ -f "$1" ] && return 0; sleep 0.1; done; echo "no $1"; return 1; }
require "I writes $entry" wait_file "$entry"
check "Exec and TryExec name the program's path" \
    bash -c 'grep -qx "Exec=\"$2\" --autostart" "$1" && grep -qx "TryExec=$2" "$1" && ! grep -q deleted "$1" || { cat "$1"; exit 1; }' _ "$entry" "$QM_APP"
# What the desktop shows follows its language; the file keeps its one name (found above).
check "the entry is named Quillmark, and クイルマーク on a Japanese desktop" \
    bash -c 'grep -qx "Name=Quillmark" "$1" && grep -qx "Name\[ja\]=クイルマーク" "$1" || { cat "$1"; exit 1; }' _ "$entry"
check "the entry passes desktop-file-validate" desktop-file-validate "$entry"

# Run the entry's command as a desktop would, in a Wayland session.
exec_line=$(sed -n 's/^Exec=//p' "$entry" | sed 's/\\\\/\\/g')
eval "set -- $exec_line"
XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-0 run_app_bg logon "$@"
rc=$(wait_app_exit logon 10)
[ -n "$rc" ] || screenshot "$E2E_SHOTS/logon-box.png"
check "started by its entry into Wayland it ends with exit code 2 (got '${rc:-still running}')" [ "${rc:-x}" = 2 ]
no_box() { local w; for w in $(find_window_by_title "$QM_TITLE"); do xprop -id "$w" _NET_WM_WINDOW_TYPE | grep -q DIALOG && return 1; done; return 0; }
check "without waiting for anyone: no box was left on the screen" no_box
check "standard error says it needs an X11 session" grep -q 'needs an X11 session' "$E2E_DIR/logs/logon.out"

case_end

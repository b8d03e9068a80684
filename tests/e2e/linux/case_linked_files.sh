#!/usr/bin/env bash
# Settei.ini and the autostart entry kept as symbolic links into a dotfiles folder: the program's
# writes reach the files at the ends of the links, and the links stay links. Removing the linked
# entry takes only the link out of the autostart folder; the dotfiles keep their file.
. "$(dirname "$0")/lib.sh"
case_begin linked_files
require "program present" install_app

dot=$HOME/dotfiles
data=$(prefix_dir documents)/ユウナギ堂/QuillmarkData
autostart=$(prefix_dir startup)
entry=$(autostart_entry)
mkdir -p "$dot" "$data" "$autostart"
printf '[TimeTenmetu]\r\nEnable=1\r\n' >"$dot/Settei.ini"
# A chain of two relative links, as stow and similar tools make them.
ln -s Settei.ini "$dot/settei-link"
ln -s ../../../dotfiles/settei-link "$data/Settei.ini"
# An entry of another copy of the program: found by its name, so the menu offers to register.
printf '[Desktop Entry]\nType=Application\nName=old\nExec="/usr/local/bin/quillmark"\n' >"$dot/autostart.desktop"
ln -s ../../dotfiles/autostart.desktop "$entry"

require "starts and docks its icon" start_and_wait_tray app
wait_text() { local i; for i in $(seq 1 30); do grep -q "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done; echo "$1:"; cat "$1"; return 1; }

menu=$(tray_open_menu 3)
menu_choose "$menu" t
check "T writes Enable=0 into the file at the end of the link chain" wait_text "$dot/Settei.ini" 'Enable=0'
check "Settei.ini and the link it names are still links" \
    bash -c '[ "$(readlink "$1/Settei.ini")" = ../../../dotfiles/settei-link ] && [ "$(readlink "$2/settei-link")" = Settei.ini ]' _ "$data" "$dot"
check "no temporary file is left beside the target or the link" \
    bash -c '[ -z "$(ls -A "$1" | grep -v -x -e Settei.ini -e settei-link -e autostart.desktop)" ] && [ "$(ls -A "$2")" = Settei.ini ]' _ "$dot" "$data"

menu=$(tray_open_menu 3)
menu_choose "$menu" i
check "I writes the entry into the dotfiles file" wait_text "$dot/autostart.desktop" "^Exec=\"$QM_APP\""
check "the autostart entry is still a link" [ -L "$entry" ]
check "the entry passes desktop-file-validate" desktop-file-validate "$entry"

menu=$(tray_open_menu 3)
menu_choose "$menu" i
wait_gone() { local i; for i in $(seq 1 30); do [ ! -L "$1" ] && return 0; sleep 0.1; done; echo "$1 still there"; return 1; }
check "I again removes the link from the autostart folder" wait_gone "$entry"
check "the dotfiles keep the entry file" grep -q "^Exec=\"$QM_APP\"" "$dot/autostart.desktop"

case_end

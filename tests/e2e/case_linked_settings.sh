#!/usr/bin/env bash
# Settei.ini kept as a symbolic link into a dotfiles folder outside the Windows drive (Wine shows the
# link as the file it names): a menu toggle writes into that file, and the link stays a link.
. "$(dirname "$0")/lib.sh"
case_begin linked_settings
require "program copied into the prefix" install_app

dot=$WINEPREFIX/dotfiles
data=$(qm_data_dir)
mkdir -p "$dot" "$data"
printf '[TimeTenmetu]\r\nEnable=1\r\n' >"$dot/Settei.ini"
ln -s "$dot/Settei.ini" "$data/Settei.ini"
require "starts and shows its tray icon" start_and_wait_tray app

m=$(tray_open_menu 3 0)
menu_choose "$m" t
landed() {
    local i
    for i in $(seq 1 50); do grep -q 'Enable=0' "$dot/Settei.ini" && return 0; sleep 0.1; done
    echo "the linked file holds:"; cat "$dot/Settei.ini"
    [ -L "$data/Settei.ini" ] || echo "and Settei.ini is no longer a link"
    return 1
}
check "T writes Enable=0 into the file the link names" landed
check "Settei.ini is still the same link" [ "$(readlink "$data/Settei.ini")" = "$dot/Settei.ini" ]
check "no temporary file is left beside the link or the file" \
    bash -c '[ "$(ls -A "$1")" = Settei.ini ] && [ "$(ls -A "$2")" = Settei.ini ] || ls -A "$1" "$2"' _ "$dot" "$data"

case_end

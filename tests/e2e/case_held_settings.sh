#!/usr/bin/env bash
# Settei.ini as other programs leave it: saved by an editor with a UTF-8 byte-order mark, and held
# open for a moment (reading, sharing only reading, as a virus scanner or a sync client does). The
# marked file's first section is read, a toggle that meets the held file lands once it is free, the
# mark stays, no section is doubled and no temporary file is left.
. "$(dirname "$0")/lib.sh"
case_begin held_settings
require "program copied into the prefix" install_app
write_settings '\xEF\xBB\xBF[TimeTenmetu]\r\nEnable=0\r\nTime=45\r\n\r\n[KeyTenmetu]\r\nEnable=1\r\n'
require "starts and shows its tray icon" start_and_wait_tray app

settings=$(qm_settings_file)
settings_win=$(unix_to_win "$settings")

first_section_read() {
    local m items
    m=$(tray_open_menu 3 0) || return 1
    items=$(menu_items)
    menu_choose "$m" Escape
    sleep 0.3
    printf '%s\n' "$items" | grep -qxF '3 "マウス移動停止後45秒で位置を表示する(&T)" checked=0' ||
        { echo "the menu does not show the marked file's first section:"; printf '%s\n' "$items"; return 1; }
}
check "the first section behind the UTF-8 mark is read (45 s, unchecked)" first_section_read

hold_out=$E2E_DIR/logs/hold.out
: >"$hold_out"
held_toggle() {
    local m i holder
    m=$(tray_open_menu 3 0) || return 1
    timeout 20 "$E2E_WINE64" "$E2E_INSPECT_EXE" hold "$settings_win" 400 >"$hold_out" 2>&1 &
    holder=$!
    for i in $(seq 1 100); do
        grep -q '^held ' "$hold_out" && break
        sleep 0.02
    done
    grep -q '^held ' "$hold_out" || { echo "the file could not be held: $(cat "$hold_out")"; menu_choose "$m" Escape; return 1; }
    menu_choose "$m" t
    wait "$holder"
}
require "a toggle is chosen while another program holds Settei.ini for 400 ms" held_toggle
check "the toggle lands once the file is free: [TimeTenmetu] Enable=1" wait_settings TimeTenmetu Enable 1 5

# the write waited for the holder: the file was replaced after the holder let go
landed_after_release() {
    local released written
    released=$(awk '$1 == "released" { print $2 }' "$hold_out" | tr -d '\r')
    written=$(stat -c '%.3Y' "$settings" | tr -d '.')
    [ -n "$released" ] && [ "$written" -ge $((released - 20)) ] ||
        { echo "file written at $written ms, holder released at ${released:-?} ms"; return 1; }
}
check "the write landed after the holder released the file" landed_after_release

only_settings_file() {
    local listing
    listing=$(ls -A "$(qm_data_dir)" | tr '\n' ' ')
    [ "$listing" = "Settei.ini " ] || { echo "the folder holds: $listing"; return 1; }
}
check "no temporary file is left beside Settei.ini" only_settings_file

toggle_key() {
    local m
    m=$(tray_open_menu 3 0) || return 1
    menu_choose "$m" k
}
require "k: the menu opens and takes the access key" toggle_key
check "k: [KeyTenmetu] Enable=0" wait_settings KeyTenmetu Enable 0 5
whole_file() {
    cmp <(printf '\xEF\xBB\xBF[TimeTenmetu]\r\nEnable=1\r\nTime=45\r\n\r\n[KeyTenmetu]\r\nEnable=0\r\n') "$settings" ||
        { echo "file: $(od -c "$settings" | head -8)"; return 1; }
}
check "the mark is kept, each value replaced in place, no section doubled" whole_file
check "still no temporary file" only_settings_file

case_end

#!/usr/bin/env bash
# The tray menu: opens at the pointer with its ten items; the access keys toggle the flash modes and
# the meter and store them in Settei.ini; a left click opens the settings window; 終了(&E) ends the
# program and its icon leaves the tray.
. "$(dirname "$0")/lib.sh"
case_begin tray_menu
require "program copied into the prefix" install_app
require "starts and shows its tray icon" start_and_wait_tray app

tip_shows_name() {
    local c i
    c=$(tray_icon_centre 0) || return 1
    # shellcheck disable=SC2086
    xdotool mousemove $c
    for i in $(seq 1 20); do
        inspect list | grep 'tooltips_class32' | grep -qF "\"$QM_TITLE\"" && return 0
        sleep 0.2
    done
    echo "no tip reading $QM_TITLE over the icon:"
    inspect list | grep 'tooltips_class32'
    return 1
}
check "pointing at the icon shows the tip $QM_TITLE" tip_shows_name

menu=$(tray_open_menu 3 0)
if [ -z "$menu" ]; then
    fail "a right click on the tray icon opens the menu" "$(inspect list)"
    exit 1
fi
pass "a right click on the tray icon opens the menu"
screenshot "$E2E_SHOTS/menu.png"

at_pointer() {
    local X Y SCREEN WINDOW g mx my
    eval "$(xdotool getmouselocation --shell)"
    g=$(window_geometry "$menu") || return 1
    read -r mx my _ _ <<<"$g"
    [ $((mx - X)) -ge -4 ] && [ $((mx - X)) -le 4 ] && [ $((my - Y)) -ge -4 ] && [ $((my - Y)) -le 4 ] ||
        { echo "menu at $mx,$my, pointer at $X,$Y"; return 1; }
}
check "the menu's top-left corner is at the pointer" at_pointer

expected_items() {
    cat <<'ITEMS'
0 "スタートアップに登録(&I)" checked=0
1 "設定画面を開く(&S)" checked=0
2 separator
3 "マウス移動停止後30秒で位置を表示する(&T)" checked=1
4 "F2キーを押すと位置を表示する(&K)" checked=1
5 "移動距離を測る(&M)" checked=0
6 separator
7 "終了(&E)" checked=0
8 separator
9 "バージョン情報(&V)" checked=0
ITEMS
}
items_match() {
    local got
    got=$(menu_items) || { echo "wininspect menu failed: $got"; return 1; }
    diff <(expected_items) <(printf '%s\n' "$got") || return 1
}
check "the menu lists its ten items in order, with the designed check marks" items_match

# choose KEY : open the menu and press an access key; fails when no menu opens.
choose() {
    local m
    menu_open && { menu_choose "$(popup_menu_window 1)" Escape; sleep 0.3; }
    m=$(tray_open_menu 3 0) || return 1
    menu_choose "$m" "$1"
}
# checked_after_reopen INDEX WANT : reopen the menu and compare item INDEX's check mark.
checked_after_reopen() {
    local m got
    m=$(tray_open_menu 3 0) || return 1
    got=$(menu_item_checked "$1")
    menu_choose "$m" Escape
    sleep 0.3
    [ "$got" = "$2" ] || { echo "item $1 checked=${got:-?}, wanted $2"; return 1; }
}

menu_choose "$menu" Escape
sleep 0.3
menu_closed() { ! menu_open; }
check "Escape closes the menu" menu_closed
click_elsewhere_closes() {
    tray_open_menu 3 0 >/dev/null || return 1
    xdotool mousemove 700 500 && sleep 0.2 && xdotool click 1
    sleep 0.8
    menu_closed || { echo "the menu is still open after a click elsewhere"; menu_choose "$(popup_menu_window 1)" Escape; return 1; }
}
check "a click elsewhere closes the menu" click_elsewhere_closes

require "t: the menu opens and takes the access key" choose t
check "t: Settei.ini has [TimeTenmetu] Enable=0" wait_settings TimeTenmetu Enable 0 5
check "t: the next menu shows the idle-time item unchecked" checked_after_reopen 3 0
require "k: the menu opens and takes the access key" choose k
check "k: Settei.ini has [KeyTenmetu] Enable=0" wait_settings KeyTenmetu Enable 0 5
check "k: the next menu shows the F2 item unchecked" checked_after_reopen 4 0
require "k again: the menu opens and takes the access key" choose k
check "k again: Settei.ini has [KeyTenmetu] Enable=1" wait_settings KeyTenmetu Enable 1 5
check "k again: the next menu shows the F2 item checked" checked_after_reopen 4 1
require "t again: the menu opens and takes the access key" choose t
check "t again: Settei.ini has [TimeTenmetu] Enable=1" wait_settings TimeTenmetu Enable 1 5
check "t again: the next menu shows the idle-time item checked" checked_after_reopen 3 1
require "m: the menu opens and takes the access key" choose m
check "m: Settei.ini has [UseMoveLength] Enable=1" wait_settings UseMoveLength Enable 1 5
check "m: the next menu shows the meter item checked" checked_after_reopen 5 1
require "m again: the menu opens and takes the access key" choose m
check "m again: Settei.ini has [UseMoveLength] Enable=0" wait_settings UseMoveLength Enable 0 5
check "m again: the next menu shows the meter item unchecked" checked_after_reopen 5 0

tray_click 1 0
dialog=$(wait_for_window "$QM_SETTINGS_TITLE" 10)
if [ -n "$dialog" ]; then
    pass "a left click on the tray icon shows the window $QM_SETTINGS_TITLE"
    sleep 0.5
    screenshot "$E2E_SHOTS/settings-window.png"
    # close it (the close button's keyboard equivalent) before ending the program
    press_key_focused alt+F4 "$dialog"
    wait_window_gone "$QM_SETTINGS_TITLE" 5 2>/dev/null
else
    fail "a left click on the tray icon shows the window $QM_SETTINGS_TITLE" "$(inspect list)"
fi

require "e: the menu opens and takes the access key" choose e
rc=$(wait_app_exit app 10)
check "終了(&E) ends the program with exit code 0 (got '${rc:-still running}')" [ "${rc:-x}" = 0 ]
check "the tray icon has left" tray_icon_gone
screenshot "$E2E_SHOTS/after-exit.png"

case_end

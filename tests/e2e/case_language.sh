#!/usr/bin/env bash
# The program in the system's language. With LANG=en_US.UTF-8 every text is English: the tray menu's
# items, the settings dialog's texts, the About box's and the boxes'; with the Japanese locale they are
# the Japanese ones; a [Language] Name=ja in Settei.ini makes the English system's program Japanese.
# In each language and both dialogs no control's text is wider than the control. Screenshots of each
# language go to the case's shot folder.
. "$(dirname "$0")/lib.sh"
case_begin language
require "program copied into the prefix" install_app

# in_locale LOCALE : the locale of the programs started from now on.
in_locale() { export LANG=$1 LC_ALL=$1; }

# set_dpi DOTS : the display's dots per inch (96 is 100 %, 144 is 150 %), for programs started next.
set_dpi() {
    "$E2E_WINE64" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 &&
        "$E2E_WINESERVER" -k && timeout 20 "$E2E_WINESERVER" -w
}

# menu_texts_are FILE : open the tray menu, compare its items with FILE, screenshot, close it.
menu_texts_are() {
    local m got status
    m=$(tray_open_menu 3 0) || return 1
    sleep 0.5
    screenshot "$E2E_SHOTS/menu-$SHOT_TAG.png"
    got=$(menu_items)
    diff "$1" <(printf '%s\n' "$got")
    status=$?
    menu_choose "$m" Escape
    sleep 0.3
    return "$status"
}

# window_fits TITLE : every control of the window shows its whole text (wininspect fit).
window_fits() {
    local log=$E2E_DIR/logs/fit-$SHOT_TAG-$(date +%s%N).txt status
    inspect fit "$1" >"$log"
    status=$?
    cat "$log"
    return "$status"
}

# dialog_texts TITLE : the texts of the window's shown controls, one a line, in creation order.
dialog_texts() {
    inspect dump "$1" | sed -n '2,$p' | grep -v -E ' hidden( |$)' |
        sed -n 's/^[^"]*"\(.*\)" -\{0,1\}[0-9]*,.*$/\1/p' | grep -v '^F[0-9]*$' | grep -v '^$'
}

# open_dialog TITLE : left click on the tray icon and wait for the settings window.
open_settings() {
    tray_click 1 0 || return 1
    wait_for_window "$1" 10 >/dev/null || return 1
    sleep 0.5
    screenshot "$E2E_SHOTS/settings-$SHOT_TAG.png"
}

# open_about KEY TITLE : the About box through the menu's access key.
open_about() {
    local m
    m=$(tray_open_menu 3 0) || return 1
    menu_choose "$m" "$1"
    wait_for_window "$2" 10 >/dev/null || return 1
    sleep 0.5
    screenshot "$E2E_SHOTS/about-$SHOT_TAG.png"
}

close_window() { inspect dismiss "$1" >/dev/null; wait_window_gone "$1" 5; }

texts_are() {
    diff "$2" <(dialog_texts "$1")
}

# ---- Japanese locale
cat >"$E2E_DIR/logs/menu-ja.txt" <<'ITEMS'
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
SHOT_TAG=ja
require "starts under the Japanese locale and shows its tray icon" start_and_wait_tray app
check "Japanese: the tray menu's items" menu_texts_are "$E2E_DIR/logs/menu-ja.txt"
require "Japanese: a left click opens クイルマークの設定" open_settings "クイルマークの設定"
cat >"$E2E_DIR/logs/settings-ja.txt" <<'TEXTS'
30秒
マウス移動停止後位置を表示するまでの時間: 
マウスポインタの位置を表示するキー
ＯＫ
キャンセル
マウス移動距離測定をONにするキー
マウス移動距離測定をOFFにするキー
TEXTS
check "Japanese: the settings dialog's texts" texts_are "クイルマークの設定" "$E2E_DIR/logs/settings-ja.txt"
check "Japanese: every text of the settings dialog fits its control" window_fits "クイルマークの設定"
close_window "クイルマークの設定"
require "Japanese: バージョン情報(&V) opens the About box" open_about v "$QM_ABOUT_TITLE"
check "Japanese: every text of the About box fits its control" window_fits "$QM_ABOUT_TITLE"
close_window "$QM_ABOUT_TITLE"
kill_apps

# ---- Japanese at 150 %
SHOT_TAG=ja-150
require "the display set to 144 dots per inch" set_dpi 144
require "starts at 150 % under the Japanese locale" start_and_wait_tray app
require "Japanese at 150 %: a left click opens クイルマークの設定" open_settings "クイルマークの設定"
check "Japanese at 150 %: every text of the settings dialog fits its control" window_fits "クイルマークの設定"
close_window "クイルマークの設定"
kill_apps
set_dpi 96

# ---- English, in a prefix made under the English locale as an English Windows is installed in English
in_locale en_US.UTF-8
require "a prefix made under the English locale" english_prefix language-en
require "program copied into the English prefix" install_app
SHOT_TAG=en
require "starts under LANG=en_US.UTF-8 and shows its tray icon" start_and_wait_tray app
cat >"$E2E_DIR/logs/menu-en.txt" <<'ITEMS'
0 "Add to Start&up" checked=0
1 "&Settings..." checked=0
2 separator
3 "Show the pointer af&ter the mouse rests for 30 seconds" checked=1
4 "Show the pointer with the F2 &key" checked=1
5 "&Measure the distance moved" checked=0
6 separator
7 "E&xit" checked=0
8 separator
9 "&About Quillmark" checked=0
ITEMS
check "English: the tray menu's items" menu_texts_are "$E2E_DIR/logs/menu-en.txt"

require "English: a left click opens Quillmark Settings" open_settings "Quillmark Settings"
cat >"$E2E_DIR/logs/settings-en.txt" <<'TEXTS'
30 seconds
Show the pointer after the mouse rests for: 
Key that shows the pointer
OK
Cancel
Key that starts measuring the distance
Key that stops measuring the distance
TEXTS
check "English: the settings dialog's texts" texts_are "Quillmark Settings" "$E2E_DIR/logs/settings-en.txt"
check "English: every text of the settings dialog fits its control" window_fits "Quillmark Settings"
close_window "Quillmark Settings"

require "English: &About Quillmark opens About Quillmark" open_about a "About Quillmark"
about_texts_en() {
    dialog_texts "About Quillmark" | head -1 | grep -qx 'Quillmark' || { dialog_texts "About Quillmark"; return 1; }
}
check "English: the About box names Quillmark" about_texts_en
check "English: every text of the About box fits its control" window_fits "About Quillmark"
close_window "About Quillmark"

second_copy_notice() {
    local box text
    pointer_off_tray >/dev/null
    run_app_bg second "$QM_APP" || return 1
    box=$(wait_box Quillmark 10) || return 1
    text=$(inspect dump Quillmark | awk '$2 == "Static"' | grep -F 'already running')
    [ -n "$text" ] || { inspect dump Quillmark; return 1; }
    echo "$text"
    xdotool windowfocus --sync "$box" 2>/dev/null; xdotool key Return
    wait_app_exit second 10 >/dev/null
}
check "English: a second copy says that Quillmark is already running" second_copy_notice
kill_apps

# ---- English at 150 % (144 dots per inch): the program is not DPI-aware, so its forms keep their
# pixel sizes while the system's own fonts grow; every text must still fit.
SHOT_TAG=en-150
require "the display set to 144 dots per inch" set_dpi 144
require "starts at 150 % and shows its tray icon" start_and_wait_tray app
check "English at 150 %: the tray menu's items" menu_texts_are "$E2E_DIR/logs/menu-en.txt"
require "English at 150 %: a left click opens Quillmark Settings" open_settings "Quillmark Settings"
check "English at 150 %: every text of the settings dialog fits its control" window_fits "Quillmark Settings"
close_window "Quillmark Settings"
require "English at 150 %: &About Quillmark opens About Quillmark" open_about a "About Quillmark"
check "English at 150 %: every text of the About box fits its control" window_fits "About Quillmark"
close_window "About Quillmark"
kill_apps
set_dpi 96

# ---- Japanese on the English system, through Settei.ini
SHOT_TAG=ja-override
write_settings '[Language]\r\nName=ja\r\n'
require "starts with [Language] Name=ja and shows its tray icon" start_and_wait_tray app
check "Settei.ini's Name=ja: the menu is Japanese on the English system" menu_texts_are "$E2E_DIR/logs/menu-ja.txt"
require "Name=ja on the English system: a left click opens クイルマークの設定" open_settings "クイルマークの設定"
check "Name=ja on the English system: every text of the settings dialog fits its control" window_fits "クイルマークの設定"
close_window "クイルマークの設定"
kill_apps
rm -f "$(qm_settings_file)"

case_end

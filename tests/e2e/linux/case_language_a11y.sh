#!/usr/bin/env bash
# The Linux edition's texts as a screen reader reads them: over the AT-SPI bus, in English
# (LANG=en_US.UTF-8) and in Japanese (LANG=ja_JP.UTF-8), the tray menu's items, the settings dialog's
# labels, group titles and buttons, the close question and the About box read back as translated, and
# every control lies inside its window (and, where it exports its text, the text inside the control).
. "$(dirname "$0")/lib.sh"
case_begin language_a11y
require "program present" install_app
a11y=$E2E_LIB_DIR/helpers/a11y_texts.py
require "python3-pyatspi present (scripts/setup-debian.sh installs it)" /usr/bin/python3 -c 'import pyatspi'

# a11y_start_app : a session bus with the accessibility bus on it, then the program with Qt's bridge
# on; their process ids go where kill_apps finds them.
a11y_start_app() {
    local out
    out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || return 1
    export DBUS_SESSION_BUS_ADDRESS=${out%%$'\n'*}
    echo "${out##*$'\n'}" >"$E2E_DIR/pids/a11y-session-bus"
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$E2E_DIR/logs/at-spi.log" 2>&1 &
    echo $! >"$E2E_DIR/pids/a11y-bus-launcher"
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 start_and_wait_tray app
}

# names_are LISTING EXPECTED... : the listing's names of menu items, labels, group boxes, buttons and
# radio buttons (F1..F12 left out), in order, are EXPECTED.
names_are() {
    local listing=$1 got want
    shift
    got=$(awk -F'\t' '$1 ~ /^(menu item|filler|panel|push button|label|radio button)$/ && $2 != "" &&
        $2 !~ /^F[0-9]+$/ { print $2 }' <<<"$listing")
    want=$(printf '%s\n' "$@")
    [ "$got" = "$want" ] || { echo "read back:"; echo "$listing"; echo "wanted:"; echo "$want"; return 1; }
    echo "$got" | sed 's/^/read back: /'
}

# read_menu EXPECTED... : open the menu with a right click on the icon, read it, close it; up to
# three times, as a menu's items may reach the bus after the menu.
read_menu() {
    local c listing status attempt
    c=$(tray_icon_centre) || return 1
    for attempt in 1 2 3; do
        listing=$(timeout 30 /usr/bin/python3 "$a11y" menu xdotool mousemove ${c% *} ${c#* } click 3)
        status=$?
        menu_choose "" Escape
        sleep 0.3
        [ $status -eq 0 ] && names_are "$listing" "$@" >/dev/null && break
    done
    [ $status -eq 0 ] || { echo "$listing"; return 1; }
    names_are "$listing" "$@"
}

# read_window TITLE EXPECTED... : the shown window titled TITLE reads back EXPECTED. A window just
# shown may reach the bus before its controls' states do: read again for up to 10 s.
read_window() {
    local title=$1 listing i
    shift
    for i in $(seq 1 10); do
        listing=$(timeout 30 /usr/bin/python3 "$a11y" window "$title") &&
            names_are "$listing" "$@" >/dev/null && break
        sleep 1
    done
    [ -n "$listing" ] || { echo "nothing read from the window titled $title"; return 1; }
    listing=$(timeout 30 /usr/bin/python3 "$a11y" window "$title") || { echo "$listing"; return 1; }
    names_are "$listing" "$@"
}

open_settings() {
    pointer_off_tray
    tray_click 1
    dialog=$(wait_for_window "$1" 5) && sleep 0.5
}

# ask_on_close : a changed key (F9 in the first group), then Alt+F4 brings the question.
ask_on_close() {
    local x y
    read -r x y _ _ <<<"$(window_geometry "$dialog")"
    xdotool mousemove $((x + 200)) $((y + 150)) click 1
    sleep 0.2
    press_key_focused alt+F4 "$dialog"
    question_box=$(wait_box "$1" 5) && sleep 0.5
}

open_about() {
    local m
    m=$(tray_open_menu 3) || return 1
    menu_choose "$m" "$about_key"
    about_box=$(wait_for_window "$1" 5) && sleep 0.5
}

# one_language TAG : the whole round in the language the arrays of TAG name.
one_language() {
    local tag=$1
    require "$tag: the program starts with the accessibility bus" a11y_start_app
    check "$tag: the menu reads back" read_menu "${menu[@]}"
    require "$tag: a left click opens the settings dialog" open_settings "${settings[0]}"
    check "$tag: the settings dialog reads back" read_window "${settings[@]}"
    require "$tag: closing with a change asks" ask_on_close "${question[0]}"
    check "$tag: the question reads back" read_window "${question[@]}"
    press_key_focused alt+n "$question_box"
    check "$tag: No on the question closes the dialog" wait_window_gone "${settings[0]}" 5
    require "$tag: the About box opens" open_about "${about[0]}"
    check "$tag: the About box reads back" read_window "${about[@]}"
    end_round
}

# end_round : the program and its buses ended; the ended program's exit status, which its watcher
# writes just after the end, is cleared so that the next start under the same name is not taken
# for ended.
end_round() {
    local i
    kill_apps
    for i in $(seq 1 50); do
        [ -e "$E2E_DIR/pids/app.rc" ] && break
        sleep 0.1
    done
    rm -f "$E2E_DIR/pids/app.rc"
}

export LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8
menu=("Add to Startup" "Settings..." "Show the pointer after the mouse rests for 30 seconds"
    "Show the pointer with the F2 key" "Measure the distance moved" "Exit" "About Quillmark")
settings=("Quillmark Settings" "30 seconds" "Show the pointer after the mouse rests for: "
    "Key that shows the pointer" "OK" "Cancel" "Key that starts measuring the distance"
    "Key that stops measuring the distance")
question=("Confirm" "The settings have changed. Save them?" "Yes" "No")
version=$(sed -n 's/^project(Quillmark VERSION \([0-9.]*\).*/\1/p' "$E2E_LIB_DIR/../../../CMakeLists.txt")
about_key=a
about=("About Quillmark" "Quillmark" "Ver $version" "https://quillmark.example.org/")
one_language en

# The same round in Japanese; Qt drops the mnemonic's ampersand from the names it exports.
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
menu=("スタートアップに登録(I)" "設定画面を開く(S)" "マウス移動停止後30秒で位置を表示する(T)"
    "F2キーを押すと位置を表示する(K)" "移動距離を測る(M)" "終了(E)" "バージョン情報(V)")
settings=("$QM_SETTINGS_TITLE" "30秒" "マウス移動停止後位置を表示するまでの時間: "
    "マウスポインタの位置を表示するキー" "ＯＫ" "キャンセル" "マウス移動距離測定をONにするキー"
    "マウス移動距離測定をOFFにするキー")
question=("確認" "設定が変更されていますが、保存しますか？" "はい(Y)" "いいえ(N)")
about_key=v
about=("$QM_ABOUT_TITLE" "クイルマーク" "Ver $version" "https://quillmark.example.org/")
one_language ja
case_end
